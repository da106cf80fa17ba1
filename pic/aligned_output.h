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
struct aligned_output {
    std::FILE* stream;  // unbuffered
    std::span<std::uint8_t> buffer;
    std::uint64_t offset;  // where in the file the pending bytes go
    std::size_t pending;
};

inline constexpr std::size_t output_page_bytes = std::size_t{1} << 18;
// Room past a boundary, for a unit of output (a pixel) that straddles it.
inline constexpr std::size_t output_slack_bytes = 64;

// buffer must hold the largest block a program produces at once plus a page.
aligned_output start_aligned_output(std::FILE* stream, std::span<std::uint8_t> buffer, std::uint64_t offset);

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

// Writes whatever is pending; false when a write failed.
bool drain_output(aligned_output& output);

}  // namespace pic
