#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "pic/output_file.h"

// The companions' way with their file names, the habit of picture filters:
// "-" is standard input or output on either side; one name is the input and
// the result goes to standard output; with none, standard input goes to
// standard output. Every failure prints "<program>: <message>" and ends with 1.
namespace filters {

// The program's own texts for the frame's failures.
struct filter_messages {
    const char* program;
    const char* usage_line;           // "usage: ...\n", printed before "bad number of arguments"
    const char* cannot_open_input;    // "unable to open input"
    const char* output_is_input;      // "out picture is the same file as the input"
    const char* cannot_open_output;   // "unable to open out picture"
    const char* cannot_write_output;  // "unable to write out picture"
    // For a second output: the one it may not be, and both on standard output.
    const char* output_is_other_output = nullptr;  // "mask picture is the same file as the out picture"
    const char* both_on_standard_output = nullptr;
};

// What every program that refuses a terminal says.
inline constexpr const char* terminal_refusal =
    "will not write a picture to a terminal; name an out file or redirect";

// The texts of every companion that makes a PIC picture out of another file.
constexpr filter_messages picture_maker_messages(const char* program, const char* usage_line)
{
    return {program,
            usage_line,
            "unable to open input",
            "out picture is the same file as the input",
            "unable to open out picture",
            "unable to write out picture",
            nullptr,
            nullptr};
}

// The texts of every companion that makes another file out of a PIC picture.
constexpr filter_messages picture_reader_messages(const char* program, const char* usage_line)
{
    return {program,
            usage_line,
            "unable to open picture",
            "out file is the same file as the picture",
            "unable to open out file",
            "unable to write out file",
            nullptr,
            nullptr};
}

// The arguments after the program's own name.
std::span<char* const> arguments_of(int argc, char** argv);

// The input and output names left once the program took its options; nullptr
// stands for standard input or output.
struct filter_names {
    const char* input;
    const char* output;
};
filter_names split_filter_names(const filter_messages& messages, std::span<char* const> names);
// For a program without options of its own: every argument after the program's
// name is a file name, and one that looks like an option is refused.
filter_names take_filter_names(const filter_messages& messages, int argc, char** argv);

// Any argument that starts with "--" and is not a name: the program's options
// come first, and "-" alone is a name.
bool is_option(const char* argument);
// Prints the usage line, then fails with the message.
[[noreturn]] void fail_with_usage(const filter_messages& messages, const char* message);
// Fails with the usage line for an option the program does not know.
[[noreturn]] void fail_unknown_option(const filter_messages& messages, const char* option);
// Fails with the usage line, then the message.
[[noreturn]] void fail_with_usage(const filter_messages& messages, const char* message);

std::FILE* open_filter_input(const filter_messages& messages, const char* name);

// One out file: its texts, its name (nullptr: standard output) and the
// largest unit its program produces at once (see pic::output_file).
struct filter_output {
    const filter_messages* messages;
    const char* name;
    std::size_t largest_unit;
};

// Opens the outputs under the output rule, none of them a terminal: a clash,
// found before or once they are open, or an output that cannot be opened
// fails with that output's text, and no existing file has changed. With
// `input_names`, the output_is_input text is followed by the input's name.
std::vector<pic::output_file> open_filter_outputs(std::span<const filter_output> outputs,
                                                  std::span<std::FILE* const> inputs,
                                                  std::span<const std::string> input_names = {});
pic::output_file open_filter_output(const filter_messages& messages, const char* name,
                                    std::span<std::FILE* const> inputs, std::size_t largest_unit);

}  // namespace filters
