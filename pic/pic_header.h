#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace pic {

struct pic_header {
    std::uint16_t width;
    std::uint16_t height;
};

inline constexpr std::size_t pic_header_bytes = 4;
inline constexpr std::size_t bytes_per_pixel = 3;

// The combining programs' row buffers hold this many pixels, and so this many rows
// and columns is all they accept.
inline constexpr std::uint16_t max_dimension = 2048;
inline constexpr std::size_t max_row_bytes = std::size_t{max_dimension} * bytes_per_pixel;

// Lenient reader of the combining programs: never fails; a byte past the end of
// the file reads as all ones, so a short header yields a word of 0xFF00 or more,
// which the callers' limit and equality checks reject.
pic_header read_pic_header(std::FILE* stream);

// Strict reader of the converters: a header that ends early stops the program
// with "ERROR: premature EOF".
pic_header read_pic_header_strict(std::FILE* stream);

// The four header bytes, low byte of each word first.
std::array<std::uint8_t, pic_header_bytes> encode_pic_header(pic_header header);
void write_pic_header(std::FILE* stream, pic_header header);

}  // namespace pic
