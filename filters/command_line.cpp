/*
 * Sorts a program's arguments into option values and file names in one pass from left to right.
 * Each value lands at its option's index in the program's list, and callers ask for it by that
 * index. A bad argument ends the run inside the pass, so a command_line that is returned has
 * passed every check here. watch_named_files works on the raw arguments instead and needs no
 * parsing first.
 */
#include "filters/command_line.h"

#include <cstring>
#include <string>
#include <string_view>

#include "pic/run.h"

namespace filters {

namespace {

constexpr std::string_view option_lead = "--";

[[noreturn]] void refuse(const filter_messages& messages, const std::string& message)
{
    pic::fail(messages.program, message.c_str(), messages.usage_line);
}

}  // namespace

command_line read_command_line(const filter_messages& messages, int argc, char** argv,
                               std::span<const option_form> options)
{
    const std::span<char* const> arguments = arguments_of(argc, argv);
    // One slot for each option; nullptr means not given, which the check for a repeated option
    // relies on.
    command_line line{std::vector<const char*>(options.size(), nullptr), {}};
    bool options_ended = false;
    for (std::size_t next = 0; next < arguments.size(); ++next) {
        char* const argument = arguments[next];
        const std::string_view word = argument;
        if (options_ended || !word.starts_with(option_lead)) {
            line.names.push_back(argument);
            continue;
        }
        if (word == option_lead) {
            options_ended = true;
            continue;
        }
        // Without '=' this is npos, and substr then takes the whole word as the name.
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        std::size_t known = 0;
        while (known < options.size() && name != options[known].name) ++known;
        if (known == options.size()) refuse(messages, "unknown option " + std::string(word));
        const option_form& option = options[known];
        if (line.given(known)) refuse(messages, "option " + std::string(name) + " is given twice");
        if (option.value_kind == nullptr) {
            if (equals != std::string_view::npos)
                refuse(messages, "option " + std::string(name) + " takes no value");
            // A switch has no value, so its own name serves as the non-null mark that given()
            // looks for.
            line.values[known] = option.name;
            continue;
        }
        const char* value = nullptr;
        if (equals != std::string_view::npos) {
            // Points into argv, so nothing is copied.
            value = argument + equals + 1;
        } else if (next + 1 < arguments.size()) {
            // Taken as the value even if it starts with "--"; the increment keeps the loop from
            // reading it again.
            value = arguments[++next];
        }
        if (value == nullptr || *value == '\0')
            refuse(messages, "option " + std::string(name) + " needs " + option.value_kind);
        line.values[known] = value;
    }
    return line;
}

void watch_named_files(std::span<char* const> arguments)
{
    for (const char* argument : arguments) {
        pic::watch_named_file(argument);
        const std::string_view word = argument;
        const std::size_t equals = word.find('=');
        // The whole argument was watched as well, because after a lone "--" even "--a=b" is a file
        // name.
        if (word.starts_with(option_lead) && equals != std::string_view::npos)
            pic::watch_named_file(argument + equals + 1);
    }
}

filter_names take_filter_names(const filter_messages& messages, int argc, char** argv)
{
    // With an empty option list, an argument that starts with "--" before a lone "--" is refused
    // as unknown.
    return split_filter_names(messages, read_command_line(messages, argc, argv, {}).names);
}

}  // namespace filters
