#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "pic/output_file.h"
#include "pic/pic_header.h"

// The steps that wmerge and maskcomp share. Each one that fails prints
// "<program>: <message>" and ends the run with status 1.
namespace combine {

// The most rows and columns the combining programs accept: their own limit,
// which users know, not their buffers', which hold blocks of many rows.
inline constexpr std::uint16_t max_combined_side = 2048;
inline constexpr std::size_t max_row_bytes = std::size_t{max_combined_side} * pic::bytes_per_pixel;
// The limit as the help texts give it: "2048 x 2048".
std::string combined_size_limit();

// Rows move in blocks of at most this many bytes per stream: one read or write
// call moves many rows.
inline constexpr std::size_t row_block_bytes = std::size_t{1} << 18;
static_assert(row_block_bytes >= max_row_bytes);

// An input as the messages name it: "picture 1", "picture 2", "mask picture".
struct named_input {
    std::FILE* stream;
    const char* name;
};

// How many rows of row_bytes each fit a block (at least one).
std::size_t rows_per_block(std::size_t row_bytes);

std::FILE* open_input_picture(const char* program, const char* path, const char* failure);

// The combining programs read a header leniently and never fail on it: a byte
// past the end of the file reads as all ones, so a short header yields a word
// of 0xFF00 or more, which the limit and equality checks below reject.
pic::pic_header lenient_header(const pic::header_read& read);

// The first picture sets the size, within the row buffers' capacity.
pic::pic_header read_first_header(const char* program, std::FILE* stream);
void read_matching_header(const char* program, std::FILE* stream, pic::pic_header first,
                          const char* width_failure, const char* height_failure);

// The out picture, opened under the output rule: one that is also an input is
// refused before it changes.
pic::output_file create_out_picture(const char* program, const char* path,
                                    std::span<const named_input> inputs);
// The header leaves with the first rows, in one write.
void start_out_picture(pic::output_file& out, pic::pic_header header);

// One input's part of a block of rows.
struct row_source {
    named_input input;
    std::span<std::uint8_t> buffer;
    std::size_t row_bytes;
};

// Reads up to `rows` rows from each source in turn. `rows` comes back as the
// number of rows that every source delivered in full; when that is fewer than
// asked, short_input names the first input that ran short, as reading the
// inputs row by row in the same order would find it.
struct row_block {
    std::size_t rows;
    const char* short_input;
};
row_block read_row_block(std::span<const row_source> sources, std::size_t rows);

// After a short block: writes what is pending, every whole row, and fails with
// "<name> is truncated". Returns when the block was whole.
void finish_row_block(const char* program, const row_block& block);

void close_pictures(std::span<const named_input> inputs, pic::output_file& out);

}  // namespace combine
