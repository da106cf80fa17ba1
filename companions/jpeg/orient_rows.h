#pragma once

#include <cstdint>
#include <span>

#include "companions/formats/exif_orientation.h"

// The turn an EXIF orientation asks for, made while the picture is decoded:
// each band of stored rows goes straight to its place in the picture as seen.
namespace companions {

// Puts stored rows [first_row, first_row + count) of a picture of `size`,
// given one after another in `band` (3 bytes a pixel), where the picture as
// it is meant to be seen has them, in `shown`, the whole of that picture:
// 2 mirrors left to right, 3 turns half round, 4 mirrors top to bottom, 5
// mirrors along the main diagonal, 6 turns a quarter clockwise, 7 mirrors along
// the other diagonal, 8 turns a quarter anticlockwise. Only those rows' pixels
// are written, so the bands may come in any order; a quarter turn makes each
// band a strip of columns, and bands of orient_band_rows(size) rows are the
// fast way.
void orient_rows(std::span<const std::uint8_t> band, picture_size size, int orientation,
                 std::uint32_t first_row, std::uint32_t count, std::span<std::uint8_t> shown);

// How many stored rows to decode and place at a time: a quarter turn writes a
// run of that many pixels into each row it touches, while the band it reads
// them from stays in the cache.
std::uint32_t orient_band_rows(picture_size stored);

}  // namespace companions
