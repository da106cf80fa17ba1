#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The framing of a PNG file: the signature, and the chunks around and of the
// image data, each closed by its CRC from zlib's crc32.
namespace companions::png_codec {

// The signature and the header chunk of an 8-bit RGB or gray picture.
std::vector<std::uint8_t> png_file_start(std::uint32_t width, std::uint32_t height, bool gray);

// An image data chunk holding `data`, whole, appended to `file`.
void append_idat_chunk(std::vector<std::uint8_t>& file, std::span<const std::uint8_t> data);

// The length and type that open an image data chunk.
std::array<std::uint8_t, 8> idat_chunk_start(std::uint32_t length);

std::array<std::uint8_t, 4> big_endian_bytes(std::uint32_t value);

// The end chunk, the file's last bytes.
std::array<std::uint8_t, 12> png_file_end();

}  // namespace companions::png_codec
