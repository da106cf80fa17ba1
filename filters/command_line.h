#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "filters/filter_frame.h"

namespace filters {

// An option a program takes.
struct option_form {
    const char* name;        // "--alpha-mask"
    const char* value_kind;  // what its value is, "a file name"; nullptr for a switch
};

// What a command line held: for each option in the order of the program's
// list, its value (its name for a switch) or nullptr when it was not given;
// and the names, in their order.
struct command_line {
    std::vector<const char*> values;
    std::vector<char*> names;

    bool given(std::size_t option) const { return values[option] != nullptr; }
    const char* value(std::size_t option) const { return values[option]; }
};

// Reads the arguments after the program's name as users type them: one that
// starts with "--" is an option, before, between or after the names, given as
// "--name value" or "--name=value" when it takes a value; "--" alone ends the
// options, so what follows it is a name however it starts; "-" alone is a
// name. An unknown option, a missing value, a value for a switch and an option
// given twice are refused with the usage line.
command_line read_command_line(const filter_messages& messages, int argc, char** argv,
                               std::span<const option_form> options);

// Every argument, and the value of an option given as "--name=value", as a
// file standard error may be (pic::watch_named_file): before any of them is
// checked, so that no usage line goes into a file the command line names.
void watch_named_files(std::span<char* const> arguments);

// For a program without options of its own: the input and output names.
filter_names take_filter_names(const filter_messages& messages, int argc, char** argv);

}  // namespace filters
