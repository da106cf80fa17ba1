#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/pictures.h"

namespace testing_support {

// A PNG file for the tests to make through libpng, of any kind it can hold.
struct png_fixture {
    int colour_type;  // PNG_COLOR_TYPE_*
    int bit_depth;
    bool interlaced;
    std::uint32_t width;
    std::uint32_t height;
    // Row after row, one byte a sample below 8 bits (the value itself), two
    // bytes high first at 16.
    bytes samples;
    std::vector<std::array<std::uint8_t, 3>> palette = {};
    bytes palette_alpha = {};                              // a tRNS chunk for a palette file
    std::optional<std::array<std::uint16_t, 3>> key = {};  // a tRNS colour key (gray uses [0])
};

// Samples a pixel of the PNG colour type holds: 1 for gray and palette.
std::size_t samples_per_pixel(int colour_type);

bytes encode_png(const png_fixture& fixture);
// The 8-bit RGB file of a colour picture.
bytes rgb_png_of(const bytes& picture);

// A signature, a header chunk of these fields, an empty IDAT and the end
// chunk: enough for a reader to judge the header.
bytes png_header_only(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
                      bool interlaced);

// A file made chunk by chunk, for what libpng would not write: a header chunk
// of these fields, `chunks` (type and data) in order, the image data as one
// IDAT chunk of `image_data` (zlib's, as it stands) and the end chunk.
struct png_chunk {
    const char* type;
    bytes data;
};
bytes assemble_png(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
                   const std::vector<png_chunk>& chunks, const bytes& image_data);
// The zlib stream of `data`, for assemble_png.
bytes zlib_stream(const bytes& data);

// Sets the CRC of the chunk at `offset` right after its bytes were changed.
void fix_crc(bytes& png, std::size_t offset);

// The offset of the first chunk of this type ("IDAT", ...), or of the one
// after `skipped` others of it, at its length field.
std::size_t chunk_offset(const bytes& png, const char* type, std::size_t skipped = 0);

// The offset of the CRC of the chunk at `chunk`.
std::size_t crc_offset(const bytes& png, std::size_t chunk);

// The file with the byte at `offset` damaged (a bit of it flipped).
bytes with_byte_flipped(bytes file, std::size_t offset);

// How many rows libpng itself decodes of a file, row by row, before it fails
// (all of them when it does not).
std::uint32_t rows_decoded(const bytes& png);

}  // namespace testing_support
