#include "convert/converter_frame.h"

#include <array>

#include "filters/program_start.h"
#include "pic/checked_io.h"
#include "pic/output_rule.h"
#include "pic/run.h"

namespace convert {

namespace {

constexpr const char* input_extension = ".pic";
constexpr const char* usage_format = "ERROR: usage is '%s image (.PIC)'\n";
constexpr const char* cannot_read_format = "ERROR: cannot read %s\n";
constexpr const char* cannot_write_format = "ERROR: cannot write %s\n";
constexpr const char* premature_eof = "ERROR: premature EOF\n";
// Standard output carries the messages themselves, so this one goes to error.
constexpr const char* cannot_write_standard_output = "ERROR: cannot write standard output\n";

// An error line belongs on standard output; one that could not be written
// there is written to standard error as it stands, so that no run fails
// unsaid. The title and progress lines are not repeated there.
void print_error_line(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) pic::print_error(line.c_str());
}

// The converters' one way to fail.
[[noreturn]] void stop(const std::string& line)
{
    print_error_line(line);
    pic::end_process(1);
}

// When standard output itself is what failed.
[[noreturn]] void stop_lines_lost()
{
    pic::print_error(cannot_write_standard_output);
    pic::end_process(1);
}

// A line with a file's name in it: "ERROR: cannot write photo.r8\n".
std::string naming(const char* format, const std::string& name)
{
    const int length = std::snprintf(nullptr, 0, format, name.c_str());
    std::string line(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(line.data(), line.size() + 1, format, name.c_str());
    return line;
}

}  // namespace

std::string program_name(const char* invocation)
{
    if (invocation == nullptr) return {};
    const std::string name = invocation;
    const std::size_t separator = name.find_last_of("/\\");
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

conversion start_conversion(int argc, char** argv, const converter_texts& texts)
{
    filters::start_program(argc, argv);
    const std::string name = program_name(argc > 0 ? argv[0] : nullptr);
    if (argc != 2) {
        std::fputs(texts.title, stdout);
        stop(naming(usage_format, name));
    }
    const std::string base = argv[1];

    conversion run{};
    const std::string input_name = base + input_extension;
    run.input = pic::open_for_reading(input_name.c_str());
    if (run.input == nullptr) stop(naming(cannot_read_format, input_name));
    // Standard output comes first among the outputs: the progress lines would
    // land in the picture or in an output. Creating an output empties it, so
    // one that is the input or another output by another name (a link) is
    // refused before it is opened, and once it is open.
    std::vector<pic::planned_output> planned{{nullptr}};
    run.outputs.reserve(texts.extensions.size());
    for (const char* extension : texts.extensions) {
        pic::output_file& output = run.outputs.emplace_back(
            base + extension,
            [](const pic::output_file& failed) { stop(naming(cannot_write_format, failed.name())); });
        planned.push_back({output.name().c_str()});
    }
    std::vector<pic::output_file*> outputs{nullptr};
    for (pic::output_file& output : run.outputs) outputs.push_back(&output);
    const auto name_of = [&](std::size_t index) -> const std::string& {
        return run.outputs[index - 1].name();
    };
    const auto refuse = [&](const pic::clash& clash) {
        const bool lines =
            clash.output == 0 || (clash.kind == pic::clash_kind::outputs_are_one_file && clash.other == 0);
        if (lines) stop_lines_lost();
        stop(naming(cannot_write_format, name_of(clash.output)));
    };
    const std::array inputs{run.input};
    pic::open_outputs({inputs, planned, refuse,
                       [&](std::size_t index) { stop(naming(cannot_write_format, name_of(index))); }, true},
                      outputs);

    std::fputs(texts.title, stdout);
    std::printf("Reading PIC %s\n", input_name.c_str());
    std::printf(texts.writing_format,
                texts.writing_names_output ? run.outputs.front().name().c_str() : base.c_str());

    const pic::header_read header = pic::read_pic_header(run.input);
    if (!header.complete()) stop(premature_eof);
    run.header = header.header();
    run.pixels = std::uint64_t{run.header.width} * run.header.height;
    return run;
}

chunk_block read_chunk_block(const conversion& run, std::span<std::uint8_t> block, std::size_t chunk_bytes)
{
    const std::size_t got = block.empty() ? 0 : std::fread(block.data(), 1, block.size(), run.input);
    if (got == block.size()) return {got, false};
    return {got / chunk_bytes * chunk_bytes, true};
}

void fail_premature_eof(conversion& run)
{
    // A failure that keeps what was written, said the converters' way.
    for (pic::output_file& output : run.outputs) output.drain();
    stop(premature_eof);
}

void finish_conversion(conversion& run)
{
    pic::close_input(run.input);
    for (pic::output_file& output : run.outputs) output.finish();
    // A full device or a closed pipe (with SIGPIPE ignored) lost the lines.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) stop_lines_lost();
}

}  // namespace convert
