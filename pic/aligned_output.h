#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

namespace pic {

// An output whose writes end on boundaries of the file at multiples of
// output_page_bytes. Writes that start inside a page, and small ones, measured
// far slower than the reading and computing around them, so the programs
// produce their bytes straight into this buffer and it leaves in aligned
// pieces. A program that produces up to the next boundary at a time (see
// bytes_to_boundary) never has more than a few bytes wait for the next piece.
//
// Space for the coming pages is also set aside a few MiB ahead of the writes,
// up to the size the file has once complete: writing into space the file
// system already holds for the file measured about a quarter cheaper than
// having it found page by page. A run that ends early gives what is left back
// when it drains the output, so the file's size and contents are only ever the
// bytes written.
struct aligned_output {
    std::FILE* stream;  // unbuffered
    std::span<std::uint8_t> buffer;
    std::uint64_t offset;  // where in the file the pending bytes go
    std::size_t pending;
    std::uint64_t complete_size;  // 0 until expect_output_size: nothing is set aside
    std::uint64_t reserved;       // the end of the space set aside
    bool reserving;               // false once the file turned out unable to
};

inline constexpr std::size_t output_page_bytes = std::size_t{1} << 18;
// Room past a boundary, for a unit of output (a pixel) that straddles it.
inline constexpr std::size_t output_slack_bytes = 64;
inline constexpr std::uint64_t output_reserve_bytes = std::uint64_t{1} << 22;

// buffer must hold the largest block a program produces at once plus a page.
aligned_output start_aligned_output(std::FILE* stream, std::span<std::uint8_t> buffer, std::uint64_t offset);

// The size of the file once every byte is written, header included.
void expect_output_size(aligned_output& output, std::uint64_t complete_size);

// How many of `wanted` bytes to produce next, in whole units of `unit` bytes: up
// to the next boundary, and at least one unit, so that committing them leaves
// less than a unit pending. A buffer of output_page_bytes + output_slack_bytes
// then always has room.
std::size_t bytes_to_boundary(const aligned_output& output, std::size_t wanted, std::size_t unit);

// Where the next bytes go: the room after the pending ones.
std::span<std::uint8_t> output_room(const aligned_output& output);

// Takes `bytes` more from the room and writes every whole page; false when a
// write failed.
bool commit_output(aligned_output& output, std::size_t bytes);

// Writes whatever is pending and gives back the space set aside past it; false
// when a write failed.
bool drain_output(aligned_output& output);

}  // namespace pic
