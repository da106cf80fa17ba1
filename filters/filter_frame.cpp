/*
 * Turns the names on a filter's command line into an open input and open output files. The names
 * are split first, and from then on a null name means a standard stream. The input is opened
 * before the outputs, because the outputs are checked against the open input streams. Failures end
 * the run through pic::fail with the program's own texts, so callers get no error value to test.
 */
#include "filters/filter_frame.h"

#include <array>
#include <cerrno>
#include <string>

#include "filters/file_messages.h"
#include "filters/shown_name.h"
#include "filters/stream_names.h"
#include "pic/checked_io.h"
#include "pic/output_rule.h"
#include "pic/platform.h"
#include "pic/run.h"

namespace filters {

filter_names split_filter_names(const filter_messages& messages, std::span<char* const> names)
{
    if (names.size() > 2) pic::fail(messages.program, "bad number of arguments", messages.usage_line);
    filter_names split{nullptr, nullptr};
    // "-" leaves the pointer null, just as a missing name does: "- out.pic" reads standard input
    // and writes out.pic.
    if (!names.empty() && !names_standard_stream(names[0])) split.input = names[0];
    if (names.size() == 2 && !names_standard_stream(names[1])) split.output = names[1];
    return split;
}

std::span<char* const> arguments_of(int argc, char** argv)
{
    // A process can be started with argc 0; argc - 1 would then turn into a huge count.
    return {argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)};
}

void refuse_terminal_input(const char* program, std::FILE* input)
{
    if (pic::platform::is_terminal(input)) pic::fail(program, terminal_input_refusal);
}

std::FILE* open_filter_input(const filter_messages& messages, const char* name, input_reading reading)
{
    std::FILE* input = nullptr;
    if (name == nullptr) {
        input = pic::open_standard_input();
    } else {
        input = reading == input_reading::in_blocks ? pic::open_for_reading(name)
                                                    : pic::open_for_reading_buffered(name);
        // errno still carries the reason of the failed open, so no other call belongs between the
        // two.
        if (input == nullptr) pic::fail(messages.program, cannot_open(name, errno).c_str());
    }
    // Checked on the open stream, not the name, so a device name that leads to a terminal is
    // caught too.
    refuse_terminal_input(messages.program, input);
    return input;
}

std::vector<pic::output_file> open_filter_outputs(std::span<const filter_output> outputs,
                                                  std::span<std::FILE* const> inputs,
                                                  std::span<const std::string> input_names)
{
    std::vector<pic::output_file> opened;
    std::vector<pic::output_file*> files;
    std::vector<pic::planned_output> planned;
    // Needed for correctness: `files` keeps pointers to the elements, and a vector that grew in
    // the loop would move them away.
    opened.reserve(outputs.size());
    for (const filter_output& output : outputs) {
        const filter_messages& messages = *output.messages;
        // The handler goes on referring to the program's messages after this function returns, so
        // they must outlive the output files.
        opened.emplace_back(output_name_of(output.name), [&messages](const pic::output_file& failed) {
            pic::fail(messages.program, cannot_write(failed.name(), errno).c_str());
        });
        // A named out file is replaced whole: no partial file is ever left under its name.
        if (output.name != nullptr) opened.back().replace_whole();
        files.push_back(&opened.back());
        planned.push_back({output.name, true});
    }
    // clash.other is an index into the inputs for output_is_input and into the outputs for
    // outputs_are_one_file, so input_names must follow the order of `inputs`. The cases need no
    // break because pic::fail does not return.
    const auto refuse = [&](const pic::clash& clash) {
        const filter_messages& messages = *outputs[clash.output].messages;
        switch (clash.kind) {
            case pic::clash_kind::output_is_input:
                if (input_names.empty()) pic::fail(messages.program, messages.output_is_input);
                pic::fail(messages.program,
                          (messages.output_is_input + shown_name(input_names[clash.other])).c_str());
            case pic::clash_kind::outputs_are_one_file:
                // Two null names mean that both outputs go to standard output, which has its own
                // text; otherwise two names led to one file.
                pic::fail(messages.program,
                          outputs[clash.output].name == nullptr && outputs[clash.other].name == nullptr
                              ? messages.both_on_standard_output
                              : messages.output_is_other_output);
            case pic::clash_kind::output_is_terminal:
                pic::fail(messages.program, terminal_refusal);
        }
    };
    const auto cannot_open = [&](std::size_t output) {
        // A name for a standard output that was closed when the run began
        // (/dev/stdout, /proc/self/fd/1) is that standard output.
        const bool closed_standard_output = errno == EBADF && pic::standard_output_was_closed();
        pic::fail(outputs[output].messages->program,
                  closed_standard_output ? cannot_write(output_name_of(nullptr), EBADF).c_str()
                                         : cannot_create(outputs[output].name, errno).c_str());
    };
    pic::open_outputs({inputs, planned, refuse, cannot_open}, files);
    return opened;
}

pic::output_file open_filter_output(const filter_messages& messages, const char* name,
                                    std::span<std::FILE* const> inputs)
{
    const std::array<filter_output, 1> output{{{&messages, name}}};
    // The vector is a temporary that ends with this statement, so its single file is moved out.
    return std::move(open_filter_outputs(output, inputs).front());
}

}  // namespace filters
