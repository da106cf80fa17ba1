#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

namespace pic {

struct pic_header {
    std::uint16_t width;
    std::uint16_t height;
};

inline constexpr std::size_t pic_header_bytes = 4;
// The widest and tallest picture: width and height are 16-bit words.
inline constexpr std::uint32_t max_pic_side = 65535;
inline constexpr std::size_t bytes_per_pixel = 3;

// The four header bytes as the file held them; `count` tells how many it had.
// Each program applies its own rule to a header that ends early.
struct header_read {
    std::array<std::uint8_t, pic_header_bytes> bytes;
    std::size_t count;
    int error;  // the system's error number when the read failed, else 0

    bool complete() const { return count == pic_header_bytes; }
    // The words, low byte first; only for a complete header.
    pic_header header() const;
};

// Reads the header in one call (the streams are unbuffered: a call a byte
// would be a system call a byte) and prints nothing.
header_read read_pic_header(std::FILE* stream);

// The header's codec, nothing read or written: four bytes, low byte of each
// word first.
std::array<std::uint8_t, pic_header_bytes> encode_pic_header(pic_header header);
pic_header decode_pic_header(std::span<const std::uint8_t, pic_header_bytes> bytes);

// Whether a picture of another format has a size a PIC picture can hold.
constexpr bool fits_pic(std::uint64_t width, std::uint64_t height)
{
    return width <= max_pic_side && height <= max_pic_side;
}

}  // namespace pic
