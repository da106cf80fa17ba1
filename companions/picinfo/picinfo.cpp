/*
 * Surveys each file named on the command line and prints a text line, or an element of one JSON
 * array, for it. run_picinfo settles the options, then takes the names in order: survey_named
 * opens one, survey_stream gathers its first bytes, the header facts of a recognised format and
 * its size, and survey_file judges them. A file that cannot be opened or read becomes a survey of
 * its own, so the run goes on to the next name and the failure shows in the exit status.
 */
#include "companions/picinfo/picinfo.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "companions/picinfo/file_source.h"
#include "companions/picinfo/pic_survey.h"
#include "companions/picinfo/read_facts.h"
#include "filters/command_line.h"
#include "filters/file_messages.h"
#include "filters/filter_frame.h"
#include "filters/program_start.h"
#include "filters/stream_names.h"
#include "pic/checked_io.h"
#include "pic/platform.h"
#include "pic/run.h"

namespace companions {

namespace {

constexpr const char* program = "picinfo";
constexpr const char* usage_line = "usage: picinfo [--json] FILE...\n";
constexpr filters::program_description description{
    program, usage_line,
    "Tells for each file what it holds: its PIC header's size, whether its length\n"
    "fits a colour picture, a mask picture or neither, or the other picture format\n"
    "it is, with what that format's header says (PNG, JPEG, netpbm, GIF, WebP,\n"
    "BMP, TIFF, Alchemy RAW). One line a file, or one JSON array with --json. - is\n"
    "standard input. Exits with 0 only when every file is a complete picture.\n"};

// picinfo writes no picture, so no output can be its input.
constexpr filters::filter_messages messages{program, usage_line, nullptr};
// The index of --json in option_forms, by which the parsed line is asked for it; the two must
// change together.
constexpr std::size_t json_option = 0;
constexpr std::array<filters::option_form, 1> option_forms{{{"--json", nullptr}}};

// A file's line names it already: "gone.pic: cannot open: No such file or directory".
std::string system_reason(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

// Reads the first bytes; for another format's file, its header; then the
// size: a plain file's from the system, any other stream's (standard input, a
// pipe, a device) by reading it through.
survey survey_stream(std::FILE* stream)
{
    // Static, so 64 KiB stay off the stack; nothing in it is kept between calls, but two calls
    // must not run at once.
    static std::array<std::uint8_t, 1 << 16> block;
    std::array<std::uint8_t, signature_bytes> first{};
    const pic::read_result start = pic::read_bytes(stream, first);
    if (start.error != 0) return unreadable_file(system_reason("cannot read", start.error));
    const std::span<const std::uint8_t> got = std::span(first).first(start.bytes);
    const std::optional<std::uint64_t> plain_size =
        stream == stdin ? std::nullopt : pic::platform::regular_file_size(stream);
    // Stands as the whole size when the first read came back short, since the stream has then
    // ended.
    std::uint64_t size = start.bytes;
    std::optional<format_facts> facts;
    if (const std::optional<other_format> format = recognise_other_format(got)) {
        file_source source(stream, got, plain_size);
        facts = read_format_facts(*format, source);
        // A header reader sees a failed read only as too few bytes and would call the file cut, so
        // the source's error is asked before the facts are used.
        if (source.error() != 0) return unreadable_file(system_reason("cannot read", source.error()));
        // The header reader has moved the stream on, so counting resumes from what it consumed.
        size = source.consumed();
    }
    if (plain_size) {
        size = *plain_size;
    } else if (start.bytes == first.size()) {
        // Starts with a pretended full block so that the first read happens; a short read ends it.
        // With 150000 bytes left, the reads give 65536, 65536 and 18928.
        for (pic::read_result more{block.size(), 0}; more.bytes == block.size();) {
            more = pic::read_bytes(stream, block);
            if (more.error != 0) return unreadable_file(system_reason("cannot read", more.error));
            size += more.bytes;
        }
    }
    survey result = survey_file(got, size);
    // The facts are dropped when the size made the file a complete picture despite its signature.
    if (result.status == survey_status::other_format) result.facts = facts;
    return result;
}

survey survey_named(const char* name)
{
    if (filters::names_standard_stream(name)) {
        std::FILE* input = pic::open_standard_input();
        filters::refuse_terminal_input(program, input);
        return survey_stream(input);
    }
    std::FILE* stream = pic::open_for_reading(name);
    // errno is taken at once, before another call can change it.
    if (stream == nullptr) return unreadable_file(system_reason("cannot open", errno));
    filters::refuse_terminal_input(program, stream);
    survey result = survey_stream(stream);
    pic::close_input(stream);
    return result;
}

}  // namespace

int run_picinfo(int argc, char** argv)
{
    filters::start_program(argc, argv);
    filters::answer_help_or_version(argc, argv, description);
    const filters::command_line line = filters::read_command_line(messages, argc, argv, option_forms);
    const bool json = line.given(json_option);
    const std::span<char* const> arguments = line.names;
    // Checked before the opening bracket is written, so a bad call leaves no half array on
    // standard output.
    if (arguments.empty()) pic::fail(program, "bad number of arguments", messages.usage_line);

    bool all_complete = true;
    if (json) std::fputs("[\n", stdout);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const survey result = survey_named(arguments[i]);
        // The survey is made before this test, so an incomplete file does not stop later ones from
        // being surveyed.
        all_complete = all_complete && result.status == survey_status::complete;
        // JSON allows no comma after the last element: of three files, the first two end in one.
        const std::string text =
            json ? "  " + survey_json(arguments[i], result) + (i + 1 < arguments.size() ? ",\n" : "\n")
                 : survey_line(arguments[i], result) + "\n";
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    if (json) std::fputs("]\n", stdout);
    filters::finish_standard_output(program);
    return all_complete ? 0 : 1;
}

}  // namespace companions
