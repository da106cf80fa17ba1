#include "filters/filter_frame.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "pic/checked_io.h"
#include "pic/file_messages.h"

namespace filters {

namespace {

bool names_standard_stream(const char* name)
{
    return name == nullptr || std::strcmp(name, "-") == 0;
}

[[noreturn]] void fail_with_usage(const filter_messages& messages, const char* message)
{
    std::fputs(messages.usage_line, stderr);
    pic::fail(messages.program, message);
}

}  // namespace

filter_names split_filter_names(const filter_messages& messages, std::span<char* const> names)
{
    if (names.size() > 2) fail_with_usage(messages, "bad number of arguments");
    filter_names split{nullptr, nullptr};
    if (!names.empty() && !names_standard_stream(names[0])) split.input = names[0];
    if (names.size() == 2 && !names_standard_stream(names[1])) split.output = names[1];
    return split;
}

std::span<char* const> arguments_of(int argc, char** argv)
{
    return {argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)};
}

std::FILE* open_filter_input(const filter_messages& messages, const char* name, input_reading reading)
{
    if (name == nullptr) return pic::open_standard_input();
    std::FILE* input = reading == input_reading::in_blocks ? pic::open_for_reading(name)
                                                           : pic::open_for_reading_buffered(name);
    if (input == nullptr) pic::fail(messages.program, pic::cannot_open(name, errno).c_str());
    return input;
}

pic::output_file open_filter_output(const filter_messages& messages, const char* name,
                                    std::span<std::FILE* const> inputs, std::span<std::uint8_t> buffer)
{
    for (std::FILE* input : inputs) {
        const bool same = name == nullptr ? pic::standard_output_is(input) : pic::is_same_file(name, input);
        if (same) pic::fail(messages.program, messages.output_is_input);
    }
    pic::output_file output(pic::output_name_of(name), buffer, [&messages](const pic::output_file& failed) {
        pic::fail(messages.program, pic::cannot_write(failed.name(), errno).c_str());
    });
    if (name == nullptr) {
        output.use_standard_output();
    } else if (!output.create(name)) {
        pic::fail(messages.program, pic::cannot_create(name, errno).c_str());
    }
    // Named or not: /dev/tty is a terminal as much as standard output is.
    if (output.is_terminal()) {
        pic::fail(messages.program, "will not write a picture to a terminal; name an out file or redirect");
    }
    return output;
}

}  // namespace filters
