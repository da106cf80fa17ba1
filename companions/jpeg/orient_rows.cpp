#include "companions/jpeg/orient_rows.h"

#include <cstddef>

namespace companions {

void orient_rows(std::span<const std::uint8_t> stored, picture_size size, int orientation,
                 std::uint32_t first_row, std::uint32_t count, std::span<std::uint8_t> rows)
{
    constexpr std::ptrdiff_t pixel = 3;
    const auto width = static_cast<std::ptrdiff_t>(size.width);
    const auto height = static_cast<std::ptrdiff_t>(size.height);
    const picture_size shown = oriented_size(size, orientation);
    const auto at = [&](std::ptrdiff_t x, std::ptrdiff_t y) { return (y * width + x) * pixel; };
    for (std::uint32_t r = 0; r < count; ++r) {
        const auto y = static_cast<std::ptrdiff_t>(first_row + r);
        // Where the shown row starts in the stored picture, and the step from
        // one of its pixels to the next.
        std::ptrdiff_t start = 0;
        std::ptrdiff_t step = pixel;
        switch (orientation) {
            case 2:
                start = at(width - 1, y);
                step = -pixel;
                break;
            case 3:
                start = at(width - 1, height - 1 - y);
                step = -pixel;
                break;
            case 4:
                start = at(0, height - 1 - y);
                break;
            case 5:
                start = at(y, 0);
                step = width * pixel;
                break;
            case 6:
                start = at(y, height - 1);
                step = -width * pixel;
                break;
            case 7:
                start = at(width - 1 - y, height - 1);
                step = -width * pixel;
                break;
            case 8:
                start = at(width - 1 - y, 0);
                step = width * pixel;
                break;
            default:
                start = at(0, y);
                break;
        }
        std::uint8_t* out = rows.data() + std::size_t{r} * shown.width * 3;
        for (std::ptrdiff_t x = 0; x < static_cast<std::ptrdiff_t>(shown.width); ++x, out += 3) {
            const std::uint8_t* in = stored.data() + start + x * step;
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
}

}  // namespace companions
