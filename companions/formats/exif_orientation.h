#pragma once

#include <cstdint>
#include <span>

// The orientation a camera records in a JPEG file's EXIF block, and the size
// of the picture once turned as it says, read from the block's bytes alone:
// jpeg2pic turns pictures by it, and picinfo tells it.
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

}  // namespace companions
