#include "maskcomp/composite_kernel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace maskcomp {

namespace {

constexpr std::size_t block_pixels = 64;
constexpr std::uint8_t only_picture = 0;
constexpr std::uint8_t only_background = 255;

// x / 255 rounded down, exact for every x up to 255 * 255 and free of division.
std::uint16_t divide_by_255(std::uint16_t x)
{
    return static_cast<std::uint16_t>((x + 1 + (x >> 8)) >> 8);
}

void mix_block(const std::uint8_t* picture, const std::uint8_t* background,
               const std::uint8_t* mask, std::uint8_t* out, std::size_t pixels)
{
    // Each mask byte spread over its pixel's three channels, so the mixing loop
    // runs over plain bytes.
    std::array<std::uint8_t, block_pixels * 3> channel_mask;
    for (std::size_t i = 0; i < pixels; ++i) {
        channel_mask[3 * i] = mask[i];
        channel_mask[3 * i + 1] = mask[i];
        channel_mask[3 * i + 2] = mask[i];
    }
    const std::size_t bytes = pixels * 3;
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::uint16_t m = channel_mask[i];
        const auto mixed = static_cast<std::uint16_t>(m * background[i] + (255 - m) * picture[i]);
        out[i] = static_cast<std::uint8_t>(divide_by_255(mixed));
    }
}

}  // namespace

void composite_row(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> background,
                   std::span<const std::uint8_t> mask, std::span<std::uint8_t> out)
{
    for (std::size_t first = 0; first < mask.size(); first += block_pixels) {
        const std::size_t pixels = std::min(block_pixels, mask.size() - first);
        const std::uint8_t* block_mask = mask.data() + first;
        const std::size_t offset = first * 3;
        const auto all_equal_to = [&](std::uint8_t value) {
            return std::all_of(block_mask, block_mask + pixels,
                               [value](std::uint8_t m) { return m == value; });
        };
        // Masks are mostly solid: whole blocks of one side are copied.
        if (all_equal_to(only_picture)) {
            std::memcpy(out.data() + offset, picture.data() + offset, pixels * 3);
        } else if (all_equal_to(only_background)) {
            std::memcpy(out.data() + offset, background.data() + offset, pixels * 3);
        } else {
            mix_block(picture.data() + offset, background.data() + offset, block_mask,
                      out.data() + offset, pixels);
        }
    }
}

}  // namespace maskcomp
