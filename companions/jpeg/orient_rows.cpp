#include "companions/jpeg/orient_rows.h"

#include <algorithm>
#include <cstddef>

namespace companions {

// A turned row reads a column of the stored picture, a row's width apart: taken
// one row after another, each pixel is a cache line and a page of its own. In
// tiles of this many pixels of every row of the band, the stored rows a tile
// reads stay in the cache and their pages in the TLB while the band's rows take
// their pixels from them.
constexpr std::ptrdiff_t tile_pixels = 64;

void orient_rows(std::span<const std::uint8_t> stored, picture_size size, int orientation,
                 std::uint32_t first_row, std::uint32_t count, std::span<std::uint8_t> rows)
{
    constexpr std::ptrdiff_t pixel = 3;
    const auto width = static_cast<std::ptrdiff_t>(size.width);
    const auto height = static_cast<std::ptrdiff_t>(size.height);
    const picture_size shown = oriented_size(size, orientation);
    const auto shown_width = static_cast<std::ptrdiff_t>(shown.width);
    const auto at = [&](std::ptrdiff_t x, std::ptrdiff_t y) { return (y * width + x) * pixel; };
    // Where shown row y starts in the stored picture, and the step from one of
    // its pixels to the next.
    const auto start_of = [&](std::ptrdiff_t y) {
        switch (orientation) {
            case 2:
                return at(width - 1, y);
            case 3:
                return at(width - 1, height - 1 - y);
            case 4:
                return at(0, height - 1 - y);
            case 5:
                return at(y, 0);
            case 6:
                return at(y, height - 1);
            case 7:
                return at(width - 1 - y, height - 1);
            case 8:
                return at(width - 1 - y, 0);
            default:
                return at(0, y);
        }
    };
    const std::ptrdiff_t step = orientation == 2 || orientation == 3   ? -pixel
                                : orientation == 5 || orientation == 8 ? width * pixel
                                : orientation == 6 || orientation == 7 ? -width * pixel
                                                                       : pixel;
    for (std::ptrdiff_t tile = 0; tile < shown_width; tile += tile_pixels) {
        const std::ptrdiff_t tile_end = std::min(shown_width, tile + tile_pixels);
        for (std::uint32_t r = 0; r < count; ++r) {
            const std::uint8_t* in = stored.data() + start_of(static_cast<std::ptrdiff_t>(first_row + r)) + tile * step;
            std::uint8_t* out = rows.data() + (std::size_t{r} * shown.width + static_cast<std::size_t>(tile)) * 3;
            for (std::ptrdiff_t x = tile; x < tile_end; ++x, in += step, out += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        }
    }
}

}  // namespace companions
