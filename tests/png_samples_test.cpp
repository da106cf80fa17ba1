/*
 * Checks the conversion of PNG samples to 8-bit RGB rows and to mask rows, where 0 stands for
 * opaque and 255 for fully transparent. The first tests run the two scaling functions over their
 * whole input range against a rounded floating-point result. A table of two-pixel rows then drives
 * two tests, one for to_rgb and alpha_to_mask, the other for gray_to_mask. The last test puts
 * every gray value of a depth into one row. Raw rows hold one byte per sample up to 8 bits, and
 * two bytes, high one first, at 16.
 */
#include "companions/png/png_samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace companions::png_samples;
using bytes = std::vector<std::uint8_t>;

TEST(sample_scaling, every_16_bit_value_rounds_to_the_nearest_8_bit_one)
{
    // 255 / 65535 is 1 / 257, so no value lies halfway between two results and rounding meets no
    // ties. Taking the high byte alone is not enough: 129 is 0.502 on the 8-bit scale and must
    // give 1, though its high byte is 0.
    for (unsigned v = 0; v < 65536; ++v) {
        const auto expected = static_cast<unsigned>(std::lround(v * 255.0 / 65535.0));
        ASSERT_EQ(scale_16_to_8(static_cast<std::uint16_t>(v)), expected) << v;
    }
}

TEST(sample_scaling, every_low_depth_value_spreads_over_0_to_255)
{
    for (int depth : {1, 2, 4}) {
        // 255 divides evenly by 1, 3 and 15, so a sample is in effect multiplied by 255, 85 or 17:
        // at 4 bits, 7 gives 119.
        const int largest = (1 << depth) - 1;
        for (int v = 0; v <= largest; ++v) {
            EXPECT_EQ(scale_low_to_8(static_cast<std::uint8_t>(v), depth), std::lround(v * 255.0 / largest))
                << depth << " bits, " << v;
        }
    }
}

sample_format format_of(colour_kind kind, int depth)
{
    sample_format format;
    format.kind = kind;
    format.bit_depth = depth;
    return format;
}

struct row_case {
    std::string title;
    sample_format format;
    bytes raw;          // two pixels
    bytes rgb;          // what to_rgb gives
    bytes mask;         // what alpha_to_mask gives
    bool whole = true;  // to_rgb's answer: false for an index beyond the palette
};

// The key is given in raw samples, before any scaling. The gray cases set the first entry and
// leave the other two at 0.
sample_format keyed(colour_kind kind, int depth, std::array<std::uint16_t, 3> key)
{
    sample_format format = format_of(kind, depth);
    format.transparent_key = key;
    return format;
}

// Index 1 has alpha 64, so its mask byte is 255 - 64 = 191. Index 0 gets no alpha here and the
// table expects mask 0 for it, so a fresh sample_format has to count it as opaque. Index 2 is the
// first one beyond palette_size.
sample_format two_colour_palette()
{
    sample_format format = format_of(colour_kind::palette, 8);
    format.palette[0] = {10, 20, 30};
    format.palette[1] = {200, 100, 50};
    format.palette_size = 2;
    format.palette_alpha[1] = 64;
    return format;
}

// Mask bytes are 255 minus the scaled alpha: in gray_alpha_16, 0x4000 scales to 64 and gives 191.
// The key cases pair a match with a near miss: 0x1234 and 0x1235 both scale to 18, so comparing
// scaled samples would wrongly hide both pixels.
const std::vector<row_case> row_cases{
    {"gray_1", format_of(colour_kind::gray, 1), {0, 1}, {0, 0, 0, 255, 255, 255}, {0, 0}},
    {"gray_2", format_of(colour_kind::gray, 2), {1, 3}, {85, 85, 85, 255, 255, 255}, {0, 0}},
    {"gray_4", format_of(colour_kind::gray, 4), {7, 15}, {119, 119, 119, 255, 255, 255}, {0, 0}},
    {"gray_8", format_of(colour_kind::gray, 8), {7, 200}, {7, 7, 7, 200, 200, 200}, {0, 0}},
    {"gray_16",
     format_of(colour_kind::gray, 16),
     {0x12, 0x34, 0xFF, 0x7F},
     {18, 18, 18, 255, 255, 255},
     {0, 0}},
    {"gray_alpha_8", format_of(colour_kind::gray_alpha, 8), {9, 255, 90, 0}, {9, 9, 9, 90, 90, 90}, {0, 255}},
    {"gray_alpha_16",
     format_of(colour_kind::gray_alpha, 16),
     {0x00, 0x80, 0xFF, 0xFF, 0x80, 0x80, 0x40, 0x00},
     {0, 0, 0, 128, 128, 128},
     {0, 191}},
    {"rgb_8", format_of(colour_kind::rgb, 8), {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {0, 0}},
    {"rgb_16",
     format_of(colour_kind::rgb, 16),
     {0x01, 0x7F, 0x01, 0x80, 0xFF, 0xFF, 0, 0, 0x80, 0x00, 0xFE, 0xFF},
     {1, 1, 255, 0, 128, 254},
     {0, 0}},
    {"rgba_8", format_of(colour_kind::rgba, 8), {1, 2, 3, 0, 4, 5, 6, 200}, {1, 2, 3, 4, 5, 6}, {255, 55}},
    {"rgba_16",
     format_of(colour_kind::rgba, 16),
     {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x00, 0x80},
     {0, 0, 255, 18, 86, 154},
     {0, 255}},
    {"palette", two_colour_palette(), {1, 0}, {200, 100, 50, 10, 20, 30}, {191, 0}},
    {"palette_index_beyond_the_palette_is_damage_made_black_and_opaque",
     two_colour_palette(),
     {1, 2},
     {200, 100, 50, 0, 0, 0},
     {191, 0},
     false},
    {"gray_8_colour_key", keyed(colour_kind::gray, 8, {7, 0, 0}), {7, 8}, {7, 7, 7, 8, 8, 8}, {255, 0}},
    {"gray_2_colour_key_is_the_raw_sample",
     keyed(colour_kind::gray, 2, {1, 0, 0}),
     {1, 3},
     {85, 85, 85, 255, 255, 255},
     {255, 0}},
    {"gray_16_colour_key_needs_all_16_bits",
     keyed(colour_kind::gray, 16, {0x1234, 0, 0}),
     {0x12, 0x34, 0x12, 0x35},
     {18, 18, 18, 18, 18, 18},
     {255, 0}},
    {"rgb_8_colour_key_needs_every_channel",
     keyed(colour_kind::rgb, 8, {1, 2, 3}),
     {1, 2, 3, 1, 2, 4},
     {1, 2, 3, 1, 2, 4},
     {255, 0}},
    {"rgb_16_colour_key",
     keyed(colour_kind::rgb, 16, {0x0102, 0x0304, 0x0506}),
     {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 7},
     {1, 3, 5, 1, 3, 5},
     {255, 0}},
};

TEST(png_rows, each_kind_gives_rgb_and_mask)
{
    for (const row_case& c : row_cases) {
        SCOPED_TRACE(c.title);
        ASSERT_EQ(c.raw.size(), row_bytes(c.format, 2));
        // 0xEE is in none of the expected rows, so a byte the conversion leaves unwritten fails
        // the comparison.
        bytes rgb(6, 0xEE);
        EXPECT_EQ(to_rgb(c.format, c.raw, rgb), c.whole);
        EXPECT_EQ(rgb, c.rgb);
        bytes mask(2, 0xEE);
        alpha_to_mask(c.format, c.raw, mask);
        EXPECT_EQ(mask, c.mask);
    }
}

TEST(png_rows, gray_samples_become_mask_bytes_as_they_scale)
{
    for (const row_case& c : row_cases) {
        if (!is_gray(c.format.kind)) continue;
        SCOPED_TRACE(c.title);
        bytes mask(2, 0xEE);
        gray_to_mask(c.format, c.raw, mask);
        // A gray pixel has three equal channels, so bytes 0 and 3 of the RGB row are the two
        // scaled samples.
        EXPECT_EQ(mask, (bytes{c.rgb[0], c.rgb[3]}));
    }
}

// Rows longer than a vector register, at every depth, so that a wide path or a
// table built wrong for some value shows.
TEST(png_rows, every_gray_value_of_every_depth_in_one_long_row)
{
    for (int depth : {1, 2, 4, 8, 16}) {
        const sample_format format = format_of(colour_kind::gray, depth);
        const std::size_t values = depth == 16 ? 65536 : std::size_t{1} << depth;
        bytes raw;
        for (std::size_t v = 0; v < values; ++v) {
            if (depth == 16) raw.push_back(static_cast<std::uint8_t>(v >> 8));
            raw.push_back(static_cast<std::uint8_t>(v));
        }
        bytes rgb(values * 3);
        bytes mask(values);
        EXPECT_TRUE(to_rgb(format, raw, rgb));
        gray_to_mask(format, raw, mask);
        for (std::size_t v = 0; v < values; ++v) {
            const auto expected =
                static_cast<std::uint8_t>(std::lround(double(v) * 255.0 / double(values - 1)));
            ASSERT_EQ(mask[v], expected) << depth << " bits, " << v;
            ASSERT_EQ(rgb[3 * v], expected);
            ASSERT_EQ(rgb[3 * v + 1], expected);
            ASSERT_EQ(rgb[3 * v + 2], expected);
        }
    }
}

}  // namespace
