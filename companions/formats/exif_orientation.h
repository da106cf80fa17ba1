#pragma once

#include <cstdint>
#include <span>

// The orientation a camera records in a JPEG file's EXIF block, and the turn
// it asks for, apart from any JPEG library.
namespace companions {

// Whether an APP1 marker's data is an EXIF block (it starts "Exif\0\0"),
// rather than, say, XMP.
bool is_exif_block(std::span<const std::uint8_t> app1_data);

// The orientation tag of the block's first image directory, 1 to 8. A missing
// block, a missing tag, a value out of range or a damaged block (cut short,
// a wrong byte-order mark, offsets past its end) count as 1, as stored.
int exif_orientation(std::span<const std::uint8_t> app1_data);

struct picture_size {
    std::uint32_t width;
    std::uint32_t height;
};
// Orientations 5 to 8 turn the picture a quarter: width and height swap.
picture_size oriented_size(picture_size stored, int orientation);

// Rows [first_row, first_row + count) of the picture as it is meant to be
// seen, from the whole stored picture (3 bytes a pixel, rows one after another):
// 2 mirrors left to right, 3 turns half round, 4 mirrors top to bottom, 5
// mirrors along the main diagonal, 6 turns a quarter clockwise, 7 mirrors along
// the other diagonal, 8 turns a quarter anticlockwise.
void orient_rows(std::span<const std::uint8_t> stored, picture_size size, int orientation,
                 std::uint32_t first_row, std::uint32_t count, std::span<std::uint8_t> rows);

}  // namespace companions
