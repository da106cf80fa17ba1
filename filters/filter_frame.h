#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "pic/output_file.h"

// The companions' way with their file names, the habit of picture filters:
// "-" is standard input or output on either side; one name is the input and
// the result goes to standard output; with none, standard input goes to
// standard output. Every failure prints "<program>: <message>" and ends with 1;
// a file that cannot be opened, created or written is named with the system's
// reason (pic/file_messages.h).
namespace filters {

// The program's own texts for the frame's failures.
struct filter_messages {
    const char* program;
    const char* usage_line;       // "usage: ...\n", printed before "bad number of arguments"
    const char* output_is_input;  // "out picture is the same file as the input"
};

// The texts of every companion that makes a PIC picture out of another file.
constexpr filter_messages picture_maker_messages(const char* program, const char* usage_line)
{
    return {program, usage_line, "out picture is the same file as the input"};
}

// The texts of every companion that makes another file out of a PIC picture.
constexpr filter_messages picture_reader_messages(const char* program, const char* usage_line)
{
    return {program, usage_line, "out file is the same file as the picture"};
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

// Creating the output truncates it, so one that is an input by any name
// (standard output included) is refused before it is opened; so is a picture
// bound for a terminal.
pic::output_file open_filter_output(const filter_messages& messages, const char* name,
                                    std::span<std::FILE* const> inputs, std::span<std::uint8_t> buffer);

}  // namespace filters
