#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "pic/pic_header.h"

// The steps that wmerge and maskcomp share. Each one that fails prints
// "<program>: <message>" and ends the run with status 1.
namespace pic {

// An input as the messages name it: "picture 1", "picture 2", "mask picture".
struct named_input {
    std::FILE* stream;
    const char* name;
};

std::FILE* open_input_picture(const char* program, const char* path, const char* failure,
                              std::span<char> stream_buffer);

// The first picture sets the size, within the row buffers' capacity.
pic_header read_first_header(const char* program, std::FILE* stream);
void read_matching_header(const char* program, std::FILE* stream, pic_header first,
                          const char* width_failure, const char* height_failure);

// Creating the out picture truncates it, so one that is also an input is
// refused before it is opened.
std::FILE* create_out_picture(const char* program, const char* path,
                              std::span<const named_input> inputs, std::span<char> stream_buffer);

void read_row(const char* program, const named_input& input, std::span<std::uint8_t> row);
void write_row(const char* program, std::FILE* out, std::span<const std::uint8_t> row);

void close_pictures(const char* program, std::span<const named_input> inputs, std::FILE* out);

}  // namespace pic
