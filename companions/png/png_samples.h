#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// Rows as libpng hands them over, made into PIC pixels and mask bytes. libpng
// is asked only to unpack samples below 8 bits to one a byte (values kept as
// they are); every other step is here, where it can be tested on its own:
// scaling to 8 bits, gray and palette to RGB, alpha to a mask.
namespace companions::png_samples {

enum class colour_kind { gray, gray_alpha, rgb, rgba, palette };

struct sample_format {
    colour_kind kind = colour_kind::rgb;
    int bit_depth = 8;  // 1, 2, 4, 8 or 16 (palette: at most 8)
    // Palette files only. Entries past the file's own palette stay black and
    // opaque, so a damaged index can never read past the table.
    std::array<std::array<std::uint8_t, 3>, 256> palette{};
    std::size_t palette_size = 0;  // the entries the file's palette has
    std::array<std::uint8_t, 256> palette_alpha = filled_alpha();
    // Gray and RGB files with a tRNS colour key: pixels of exactly these
    // samples (at the file's bit depth) are transparent.
    std::optional<std::array<std::uint16_t, 3>> transparent_key;

    static constexpr std::array<std::uint8_t, 256> filled_alpha()
    {
        std::array<std::uint8_t, 256> alpha{};
        alpha.fill(255);
        return alpha;
    }
};

std::size_t samples_per_pixel(colour_kind kind);
bool is_gray(colour_kind kind);
// The bytes of one unpacked row of `width` pixels.
std::size_t row_bytes(const sample_format& format, std::size_t width);

// The nearest 8-bit value of a 16-bit sample: round(v × 255 / 65535).
constexpr std::uint8_t scale_16_to_8(std::uint16_t value)
{
    return static_cast<std::uint8_t>((std::uint32_t{value} * 255 + 32767) / 65535);
}

// A gray sample of 1, 2 or 4 bits to 8: the largest value becomes 255.
constexpr std::uint8_t scale_low_to_8(std::uint8_t value, int bit_depth)
{
    return static_cast<std::uint8_t>(value * (255 / ((1 << bit_depth) - 1)));
}

// One row of `width` pixels: `raw` holds row_bytes(format, width) bytes; `rgb`
// receives width × 3, `mask` width bytes. False when a palette index is beyond
// the file's palette: the row is damaged (such pixels are made black).
[[nodiscard]] bool to_rgb(const sample_format& format, std::span<const std::uint8_t> raw,
                          std::span<std::uint8_t> rgb);
// The mask picture of maskcomp: 255 − alpha; 0 (opaque) where the file has no alpha.
void alpha_to_mask(const sample_format& format, std::span<const std::uint8_t> raw,
                   std::span<std::uint8_t> mask);
// A gray file's gray samples as mask bytes; the format must be gray.
void gray_to_mask(const sample_format& format, std::span<const std::uint8_t> raw,
                  std::span<std::uint8_t> mask);

}  // namespace companions::png_samples
