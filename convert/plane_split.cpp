#include "convert/plane_split.h"

#include <cstddef>

#include "pic/cpu_features.h"

namespace convert {

namespace {

// One loop for both forms: inlined into the AVX2 one, the compiler vectorises
// it with that instruction set's byte shuffles.
__attribute__((always_inline)) inline void split_loop(const std::uint8_t* rgb, std::uint8_t* red,
                                                      std::uint8_t* green, std::uint8_t* blue,
                                                      std::size_t pixels)
{
    for (std::size_t j = 0; j < pixels; ++j) {
        red[j] = rgb[3 * j];
        green[j] = rgb[3 * j + 1];
        blue[j] = rgb[3 * j + 2];
    }
}

__attribute__((target("avx2"))) void split_avx2(const std::uint8_t* rgb, std::uint8_t* red,
                                                 std::uint8_t* green, std::uint8_t* blue, std::size_t pixels)
{
    split_loop(rgb, red, green, blue, pixels);
}

}  // namespace

void split_planes_portable(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> red,
                           std::span<std::uint8_t> green, std::span<std::uint8_t> blue)
{
    split_loop(rgb.data(), red.data(), green.data(), blue.data(), red.size());
}

void split_planes_avx2(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> red,
                       std::span<std::uint8_t> green, std::span<std::uint8_t> blue)
{
    split_avx2(rgb.data(), red.data(), green.data(), blue.data(), red.size());
}

void split_planes(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> red, std::span<std::uint8_t> green,
                  std::span<std::uint8_t> blue)
{
    if (pic::has_avx2()) {
        split_planes_avx2(rgb, red, green, blue);
    } else {
        split_planes_portable(rgb, red, green, blue);
    }
}

}  // namespace convert
