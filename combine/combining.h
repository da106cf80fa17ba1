#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "pic/aligned_output.h"
#include "pic/pic_header.h"

// The steps that wmerge and maskcomp share. Each one that fails prints
// "<program>: <message>" and ends the run with status 1.
namespace pic {

// An input as the messages name it: "picture 1", "picture 2", "mask picture".
struct named_input {
    std::FILE* stream;
    const char* name;
};

// Rows move in blocks of at most this many bytes per stream: one read or write
// call moves many rows.
inline constexpr std::size_t row_block_bytes = std::size_t{1} << 18;
static_assert(row_block_bytes >= max_row_bytes);
// The out picture's buffer, filled up to a boundary at a time.
inline constexpr std::size_t out_buffer_bytes = output_page_bytes + output_slack_bytes;

// How many rows of row_bytes each fit a block (at least one).
std::size_t rows_per_block(std::size_t row_bytes);

std::FILE* open_input_picture(const char* program, const char* path, const char* failure);

// The first picture sets the size, within the row buffers' capacity.
pic_header read_first_header(const char* program, std::FILE* stream);
void read_matching_header(const char* program, std::FILE* stream, pic_header first, const char* width_failure,
                          const char* height_failure);

// Creating the out picture truncates it, so one that is also an input is
// refused before it is opened.
std::FILE* create_out_picture(const char* program, const char* path, std::span<const named_input> inputs);

// The out picture's writer, its header already in: the header leaves with the
// first rows, in one write.
aligned_output start_out_picture(std::FILE* out, std::span<std::uint8_t> buffer, pic_header header);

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

// Hands `bytes` new bytes of the out picture on.
void commit_rows(const char* program, aligned_output& out, std::size_t bytes);

// Produces `bytes` bytes of the out picture in pieces that end on its write
// boundaries, cutting only between units of `unit` bytes: produce(done, room)
// fills room with the bytes from offset `done` of the block on.
template <typename Producer>
void produce_rows(const char* program, aligned_output& out, std::size_t bytes, std::size_t unit,
                  Producer produce)
{
    for (std::size_t done = 0; done < bytes;) {
        const std::size_t part = bytes_to_boundary(out, bytes - done, unit);
        produce(done, output_room(out).first(part));
        commit_rows(program, out, part);
        done += part;
    }
}

// After a short block: writes what is pending, every whole row, and fails with
// "<name> is truncated". Returns when the block was whole.
void finish_row_block(const char* program, aligned_output& out, const row_block& block);

void close_pictures(const char* program, std::span<const named_input> inputs, aligned_output& out);

}  // namespace pic
