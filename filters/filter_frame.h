#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "pic/output_file.h"

// How the filter-style programs (the companions, rgbjoin and raw2pic) take
// their file names, the habit of picture filters: "-" is standard input or
// output on either side (stream_names.h); one name is the input and the
// result goes to standard output; with none, standard input goes to standard
// output. Every failure prints "<program>: <message>" and ends with 1; a file
// that cannot be opened, created or written is named with the system's reason
// (file_messages.h).
namespace filters {

// The program's own texts for the frame's failures.
struct filter_messages {
    const char* program;
    const char* usage_line;       // "usage: ...\n", printed before "bad number of arguments"
    const char* output_is_input;  // "out picture is the same file as the input"
    // For a second output: the one it may not be, and both on standard output.
    const char* output_is_other_output = nullptr;  // "mask picture is the same file as the out picture"
    const char* both_on_standard_output = nullptr;
};

// What every program that refuses a terminal says.
inline constexpr const char* terminal_refusal =
    "will not write a picture to a terminal; name an out file or redirect";
inline constexpr const char* terminal_input_refusal =
    "will not read a picture from a terminal; name an in file or redirect";

// A terminal as an input would leave the run waiting for bytes typed in: it is
// refused at once, whatever name led to it.
void refuse_terminal_input(const char* program, std::FILE* input);

// The texts of every companion that makes a PIC picture out of another file.
constexpr filter_messages picture_maker_messages(const char* program, const char* usage_line)
{
    return {program, usage_line, "out picture is the same file as the input", nullptr, nullptr};
}

// The texts of every companion that makes another file out of a PIC picture.
constexpr filter_messages picture_reader_messages(const char* program, const char* usage_line)
{
    return {program, usage_line, "out file is the same file as the picture", nullptr, nullptr};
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

// How a program reads its input: in large blocks from the first byte on, or a
// header of any length a few bytes at a time first (a netpbm file's comments),
// which a named file then reads through a buffer, as standard input does.
enum class input_reading { in_blocks, header_by_bytes };
std::FILE* open_filter_input(const filter_messages& messages, const char* name,
                             input_reading reading = input_reading::in_blocks);

// One out file: its texts and its name (nullptr: standard output).
struct filter_output {
    const filter_messages* messages;
    const char* name;
};

// Opens the outputs under the output rule, none of them a terminal: a clash,
// found before or once they are open, or an output that cannot be opened
// fails with that output's text, and no existing file has changed. With
// `input_names`, the output_is_input text is followed by the input's name.
std::vector<pic::output_file> open_filter_outputs(std::span<const filter_output> outputs,
                                                  std::span<std::FILE* const> inputs,
                                                  std::span<const std::string> input_names = {});
pic::output_file open_filter_output(const filter_messages& messages, const char* name,
                                    std::span<std::FILE* const> inputs);

}  // namespace filters
