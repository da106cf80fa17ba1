#include "companions/piccrop/window_row.h"

#include <algorithm>
#include <cstring>

namespace companions {

namespace {

// One pixel, then the pixels made so far again, doubling: a few large copies
// rather than one a pixel.
void fill_pixels(std::span<const std::uint8_t> fill, std::span<std::uint8_t> out)
{
    if (out.empty()) return;
    if (fill.size() == 1) {
        std::memset(out.data(), fill[0], out.size());
        return;
    }
    std::memcpy(out.data(), fill.data(), fill.size());
    for (std::size_t made = fill.size(); made < out.size();) {
        const std::size_t part = std::min(made, out.size() - made);
        std::memcpy(out.data() + made, out.data(), part);
        made += part;
    }
}

}  // namespace

void window_pixels(std::span<const std::uint8_t> picture_row, std::int64_t left,
                   std::span<const std::uint8_t> fill, std::span<std::uint8_t> out)
{
    const auto pixel = static_cast<std::int64_t>(fill.size());
    const auto width = static_cast<std::int64_t>(out.size()) / pixel;
    const auto row_width = static_cast<std::int64_t>(picture_row.size()) / pixel;
    // The window's pixels [first, last) lie on the row; those before and after are fill.
    const std::int64_t first = std::clamp<std::int64_t>(-left, 0, width);
    const std::int64_t last = std::clamp<std::int64_t>(row_width - left, first, width);
    fill_pixels(fill, out.first(static_cast<std::size_t>(first * pixel)));
    if (last > first) {
        std::memcpy(out.data() + first * pixel, picture_row.data() + (left + first) * pixel,
                    static_cast<std::size_t>((last - first) * pixel));
    }
    fill_pixels(fill, out.subspan(static_cast<std::size_t>(last * pixel)));
}

}  // namespace companions
