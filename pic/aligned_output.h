#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

namespace pic {

// An output whose writes end on page boundaries of the file. Writes that start
// inside a page measured far slower than the reading and computing around them,
// so the programs produce their bytes straight into this buffer and it leaves
// in page-aligned pieces, the tail of less than a page waiting for the next.
struct aligned_output {
    std::FILE* stream;  // unbuffered
    std::span<std::uint8_t> buffer;
    std::uint64_t offset;  // where in the file the pending bytes go
    std::size_t pending;
};

inline constexpr std::size_t output_page_bytes = std::size_t{1} << 18;

// buffer must hold the largest block a program produces at once plus a page.
aligned_output start_aligned_output(std::FILE* stream, std::span<std::uint8_t> buffer, std::uint64_t offset);

// Where the next bytes go: the room after the pending ones.
std::span<std::uint8_t> output_room(const aligned_output& output);

// Takes `bytes` more from the room and writes every whole page; false when a
// write failed.
bool commit_output(aligned_output& output, std::size_t bytes);

// Writes whatever is pending; false when a write failed.
bool drain_output(aligned_output& output);

}  // namespace pic
