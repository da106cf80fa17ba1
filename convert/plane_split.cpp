/*
 * Separates RGB triples into three byte planes with a plain loop, and pairs it with the AVX2 form
 * in one kernel.
 */
#include "convert/plane_split.h"

#include <cstddef>

namespace convert {

namespace {

void split_loop(const std::uint8_t* rgb, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue,
                std::size_t pixels)
{
    for (std::size_t j = 0; j < pixels; ++j) {
        red[j] = rgb[3 * j];
        green[j] = rgb[3 * j + 1];
        blue[j] = rgb[3 * j + 2];
    }
}

}  // namespace

// red's length sets the pixel count, so rgb must hold three times as many bytes.
void split_planes_portable(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> red,
                           std::span<std::uint8_t> green, std::span<std::uint8_t> blue)
{
    split_loop(rgb.data(), red.data(), green.data(), blue.data(), red.size());
}

const pic::kernel<split_form> split_planes{split_planes_portable, PICTOOLS_AVX2_FORM(split_planes_avx2)};

}  // namespace convert
