#pragma once

#include <cstdint>
#include <span>

namespace companions {

// Pixels of a window onto a picture row: out's pixel i is the row's pixel at
// column left + i where the row has one, and `fill` where the window lies
// beyond either end. A pixel is fill.size() bytes (3 for a colour picture, 1
// for a mask picture), and so is every pixel of `picture_row` and `out`; an
// empty picture_row is a row outside the picture, all fill.
void window_pixels(std::span<const std::uint8_t> picture_row, std::int64_t left,
                   std::span<const std::uint8_t> fill, std::span<std::uint8_t> out);

}  // namespace companions
