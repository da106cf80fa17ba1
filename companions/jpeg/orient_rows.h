#pragma once

#include <cstdint>
#include <span>

#include "companions/formats/exif_orientation.h"

// The turn an EXIF orientation asks for, made on a whole decoded picture.
namespace companions {

// Rows [first_row, first_row + count) of the picture as it is meant to be
// seen, from the whole stored picture (3 bytes a pixel, rows one after another):
// 2 mirrors left to right, 3 turns half round, 4 mirrors top to bottom, 5
// mirrors along the main diagonal, 6 turns a quarter clockwise, 7 mirrors along
// the other diagonal, 8 turns a quarter anticlockwise. Any rows may be asked
// for; a band of orient_band_rows(shown) rows at a time is the fast way.
void orient_rows(std::span<const std::uint8_t> stored, picture_size size, int orientation,
                 std::uint32_t first_row, std::uint32_t count, std::span<std::uint8_t> rows);

// How many rows of the shown picture to make at a time: a quarter turn reads
// a run of that many pixels from each stored row, whole cache lines, while
// the band's rows being written stay in the cache.
std::uint32_t orient_band_rows(picture_size shown);

}  // namespace companions
