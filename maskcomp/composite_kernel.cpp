/*
 * Blends rows of three-byte pixels, with one mask byte a pixel, in plain integer arithmetic. A row
 * is walked in blocks: a block whose mask is all 0 or all 255 is copied from one side, and any
 * other is mixed byte by byte. Both paths agree, because mixing with 0 or 255 gives back one
 * side's byte exactly. The portable form is then handed to composite_row.
 */
#include "maskcomp/composite_kernel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace maskcomp {

namespace {

constexpr std::uint8_t only_picture = 0;
constexpr std::uint8_t only_background = 255;

// x / 255 rounded down, exact for every x up to 255 * 255 and free of division.
std::uint16_t divide_by_255(std::uint16_t x)
{
    // The sum is computed as an int, so it cannot wrap at 16 bits. For x = 254 it is 255, giving
    // 0; for x = 255 it is 256, giving 1.
    return static_cast<std::uint16_t>((x + 1 + (x >> 8)) >> 8);
}

constexpr std::size_t block_pixels = 64;

// pixels must be at most block_pixels, or channel_mask overflows.
void mix_block(const std::uint8_t* picture, const std::uint8_t* background, const std::uint8_t* mask,
               std::uint8_t* out, std::size_t pixels)
{
    // Each mask byte spread over its pixel's three channels, so that the mixing
    // loop runs over plain bytes.
    std::array<std::uint8_t, block_pixels * 3> channel_mask;
    for (std::size_t i = 0; i < pixels; ++i) {
        channel_mask[3 * i] = mask[i];
        channel_mask[3 * i + 1] = mask[i];
        channel_mask[3 * i + 2] = mask[i];
    }
    const std::size_t bytes = pixels * 3;
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::uint16_t m = channel_mask[i];
        // The two weights add up to 255, so the sum is at most 65025 and fits 16 bits. With m =
        // 100, background 200 and picture 50 it is 27750, which divides to 108.
        const auto mixed = static_cast<std::uint16_t>(m * background[i] + (255 - m) * picture[i]);
        out[i] = static_cast<std::uint8_t>(divide_by_255(mixed));
    }
}

// Masks are mostly solid: a block of one side only is copied.
void composite_portable(const std::uint8_t* picture, const std::uint8_t* background, const std::uint8_t* mask,
                        std::uint8_t* out, std::size_t pixels)
{
    for (std::size_t first = 0; first < pixels; first += block_pixels) {
        // The last block may be short: 100 pixels go as 64 and then 36.
        const std::size_t count = std::min(block_pixels, pixels - first);
        const std::uint8_t* shares = mask + first;
        const std::size_t offset = first * 3;
        if (std::all_of(shares, shares + count, [](std::uint8_t m) { return m == only_picture; })) {
            std::memcpy(out + offset, picture + offset, count * 3);
        } else if (std::all_of(shares, shares + count, [](std::uint8_t m) { return m == only_background; })) {
            std::memcpy(out + offset, background + offset, count * 3);
        } else {
            mix_block(picture + offset, background + offset, shares, out + offset, count);
        }
    }
}

}  // namespace

void composite_row_portable(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> background,
                            std::span<const std::uint8_t> mask, std::span<std::uint8_t> out)
{
    // The mask's length alone sets the pixel count; an empty mask writes nothing.
    composite_portable(picture.data(), background.data(), mask.data(), out.data(), mask.size());
}

const pic::kernel<composite_form> composite_row{composite_row_portable,
                                                PICTOOLS_AVX2_FORM(composite_row_avx2)};

}  // namespace maskcomp
