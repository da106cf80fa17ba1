/*
 * Converts one row at a time to RGB triples or mask bytes and keeps nothing between calls. The
 * output span sets how many pixels are made, so the raw row must hold at least that many. Gray
 * rows take one path, each_gray, whose callback decides whether a value fills three colour bytes
 * or one mask byte. Colour keys are compared with the samples as stored, before scaling, because
 * scaling 16 bits to 8 merges neighbouring values.
 */
#include "companions/png/png_samples.h"

#include <algorithm>
#include <cstring>

namespace companions::png_samples {

namespace {

// The value of sample `index` of a row at the file's depth, as the colour key holds it.
std::uint16_t raw_sample(std::span<const std::uint8_t> raw, std::size_t index, int bit_depth)
{
    // The high byte comes first, so bytes 0x12 0x34 make 0x1234. `index` counts samples, not
    // bytes, hence the doubling.
    if (bit_depth == 16) return static_cast<std::uint16_t>(raw[2 * index] << 8 | raw[2 * index + 1]);
    return raw[index];
}

std::uint8_t eight_bit_sample(std::span<const std::uint8_t> raw, std::size_t index, int bit_depth)
{
    if (bit_depth == 16) return scale_16_to_8(raw_sample(raw, index, 16));
    if (bit_depth == 8) return raw[index];
    // At 2 bits the factor is 255 / 3 = 85, so sample 2 becomes 170.
    return scale_low_to_8(raw[index], bit_depth);
}

// Gray samples to 8 bits through a table of every value, the common case's cost.
template <typename Store>
void each_gray(const sample_format& format, std::span<const std::uint8_t> raw, std::size_t pixels,
               Store store)
{
    // With gray and alpha the step is 2, which passes over the alpha samples.
    const std::size_t step = samples_per_pixel(format.kind);
    if (format.bit_depth == 16) {
        for (std::size_t j = 0; j < pixels; ++j) store(j, eight_bit_sample(raw, j * step, 16));
        return;
    }
    // A byte can hold no index past 256 entries, so the lookup below needs no range check.
    std::array<std::uint8_t, 256> table{};
    for (unsigned v = 0; v < 256; ++v) {
        table[v] = format.bit_depth == 8
                       ? static_cast<std::uint8_t>(v)
                       : scale_low_to_8(static_cast<std::uint8_t>(v & ((1u << format.bit_depth) - 1)),
                                        format.bit_depth);
    }
    for (std::size_t j = 0; j < pixels; ++j) store(j, table[raw[j * step]]);
}

// The key must be present, and the format gray or RGB: three samples a pixel are assumed for
// anything but gray.
bool matches_key(const sample_format& format, std::span<const std::uint8_t> raw, std::size_t pixel)
{
    const auto& key = *format.transparent_key;
    if (format.kind == colour_kind::gray) return raw_sample(raw, pixel, format.bit_depth) == key[0];
    for (std::size_t c = 0; c < 3; ++c) {
        if (raw_sample(raw, pixel * 3 + c, format.bit_depth) != key[c]) return false;
    }
    return true;
}

}  // namespace

std::size_t samples_per_pixel(colour_kind kind)
{
    switch (kind) {
        case colour_kind::gray:
        case colour_kind::palette:
            return 1;
        case colour_kind::gray_alpha:
            return 2;
        case colour_kind::rgb:
            return 3;
        case colour_kind::rgba:
            return 4;
    }
    return 1;
}

bool is_gray(colour_kind kind)
{
    return kind == colour_kind::gray || kind == colour_kind::gray_alpha;
}

std::size_t row_bytes(const sample_format& format, std::size_t width)
{
    // Samples below 8 bits still take a whole byte each. Ten RGBA pixels at 16 bits take 10 × 4 ×
    // 2 = 80 bytes.
    return width * samples_per_pixel(format.kind) * (format.bit_depth == 16 ? 2 : 1);
}

bool to_rgb(const sample_format& format, std::span<const std::uint8_t> raw, std::span<std::uint8_t> rgb)
{
    const std::size_t pixels = rgb.size() / 3;
    switch (format.kind) {
        case colour_kind::gray:
        case colour_kind::gray_alpha:
            each_gray(format, raw, pixels, [&](std::size_t j, std::uint8_t v) {
                rgb[3 * j] = v;
                rgb[3 * j + 1] = v;
                rgb[3 * j + 2] = v;
            });
            return true;
        case colour_kind::palette: {
            // The largest index is checked once after the loop, so a damaged row is still
            // converted in full. With 4 palette entries, an index of 4 makes the result false.
            std::uint8_t largest = 0;
            for (std::size_t j = 0; j < pixels; ++j) {
                std::memcpy(&rgb[3 * j], format.palette[raw[j]].data(), 3);
                largest = std::max(largest, raw[j]);
            }
            // An empty row passes even with an empty palette, where 0 < 0 would fail it.
            return pixels == 0 || largest < format.palette_size;
        }
        case colour_kind::rgb:
        case colour_kind::rgba: {
            // For RGBA the step of 4 leaves each alpha sample out.
            const std::size_t step = samples_per_pixel(format.kind);
            if (format.bit_depth == 8 && step == 3) {
                std::memcpy(rgb.data(), raw.data(), rgb.size());
                return true;
            }
            for (std::size_t j = 0; j < pixels; ++j) {
                for (std::size_t c = 0; c < 3; ++c)
                    rgb[3 * j + c] = eight_bit_sample(raw, j * step + c, format.bit_depth);
            }
            return true;
        }
    }
    return true;
}

void alpha_to_mask(const sample_format& format, std::span<const std::uint8_t> raw,
                   std::span<std::uint8_t> mask)
{
    const std::size_t pixels = mask.size();
    switch (format.kind) {
        case colour_kind::gray_alpha:
        case colour_kind::rgba: {
            // Alpha is the last sample of its pixel, hence step - 1. Full alpha, 255, becomes mask
            // 0.
            const std::size_t step = samples_per_pixel(format.kind);
            for (std::size_t j = 0; j < pixels; ++j)
                mask[j] = static_cast<std::uint8_t>(
                    255 - eight_bit_sample(raw, j * step + step - 1, format.bit_depth));
            return;
        }
        case colour_kind::palette:
            for (std::size_t j = 0; j < pixels; ++j)
                mask[j] = static_cast<std::uint8_t>(255 - format.palette_alpha[raw[j]]);
            return;
        case colour_kind::gray:
        case colour_kind::rgb:
            if (!format.transparent_key) {
                std::memset(mask.data(), 0, pixels);
                return;
            }
            // A key knows no partial transparency: a pixel matches in every sample and gets 255,
            // or stays at 0.
            for (std::size_t j = 0; j < pixels; ++j) mask[j] = matches_key(format, raw, j) ? 255 : 0;
            return;
    }
}

// Values are not inverted here, unlike in alpha_to_mask: gray 255 gives mask 255. An alpha sample
// beside the gray is ignored.
void gray_to_mask(const sample_format& format, std::span<const std::uint8_t> raw,
                  std::span<std::uint8_t> mask)
{
    each_gray(format, raw, mask.size(), [&](std::size_t j, std::uint8_t v) { mask[j] = v; });
}

}  // namespace companions::png_samples
