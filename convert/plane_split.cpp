#include "convert/plane_split.h"

#include <cstddef>

namespace convert {

void split_planes(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> red,
                  std::span<std::uint8_t> green, std::span<std::uint8_t> blue)
{
    const std::uint8_t* pixel = rgb.data();
    const std::size_t pixels = red.size();
    for (std::size_t j = 0; j < pixels; ++j, pixel += 3) {
        red[j] = pixel[0];
        green[j] = pixel[1];
        blue[j] = pixel[2];
    }
}

}  // namespace convert
