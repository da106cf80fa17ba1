// The sizes png2pic takes, at and past each bound; the end-to-end tests run
// one file at each.
#include "companions/png/png_limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

using namespace companions;
using png_samples::colour_kind;

// Checks png_limits::size_refusal against a table of formats, sizes and options, comparing the
// whole text it returns. Each row becomes one size_case, which the single parameterised test turns
// into a sample_format and a call. The rows pin three rules: sides of at most 65535, at most 256
// MiB of pixels for interlaced files, and gray files only with --as-mask. They also fix that a
// side too long is reported ahead of a colour file given as a mask.
struct size_case {
    const char* title;
    colour_kind kind;
    // Depths below 8 still count a whole byte a sample towards the interlaced bound: 65535 x 4096
    // at 1 bit gives 268431360 bytes, just under 256 MiB, and one more row passes it.
    int bit_depth;
    std::uint32_t width;
    std::uint32_t height;
    // Only interlaced files meet the 256 MiB bound: 65535 x 65535 in 16-bit RGBA is taken without
    // interlacing and refused with it.
    bool interlaced;
    bool as_mask;
    std::string refusal;  // empty when the file is taken
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// size_case.
void PrintTo(const size_case& c, std::ostream* os)
{
    *os << c.title;
}

class png_sizes : public ::testing::TestWithParam<size_case> {};

TEST_P(png_sizes, are_taken_or_refused_with_the_reason)
{
    const size_case& c = GetParam();
    png_samples::sample_format format;
    format.kind = c.kind;
    format.bit_depth = c.bit_depth;
    // The size in a refusal is rounded up to whole MiB: 32768 x 1025 at 8 bytes a pixel is 256.25
    // MiB and is reported as 257, never as the bound itself.
    EXPECT_EQ(png_limits::size_refusal(format, c.width, c.height, c.interlaced, c.as_mask), c.refusal);
}

// 16-bit RGBA is 8 bytes a pixel: 32768 x 1024 of them are 256 MiB exactly.
INSTANTIATE_TEST_SUITE_P(
    cases, png_sizes,
    ::testing::Values(
        size_case{"widest", colour_kind::rgb, 8, 65535, 1, false, false, ""},
        size_case{"tallest", colour_kind::rgb, 8, 1, 65535, false, false, ""},
        size_case{"one_wider", colour_kind::rgb, 8, 65536, 1, false, false,
                  "size 65536 x 1 is not supported: a PIC picture's sides are at most 65535"},
        size_case{"one_taller", colour_kind::gray, 1, 3, 65536, false, false,
                  "size 3 x 65536 is not supported: a PIC picture's sides are at most 65535"},
        size_case{"largest_not_interlaced", colour_kind::rgba, 16, 65535, 65535, false, false, ""},
        size_case{"interlaced_at_the_bound", colour_kind::rgba, 16, 32768, 1024, true, false, ""},
        size_case{
            "interlaced_a_row_past_the_bound", colour_kind::rgba, 16, 32768, 1025, true, false,
            "interlaced PNG files of more than 256 MiB of pixels are not supported; this one has 257 MiB"},
        // Past 4 GiB, where a 32-bit count would wrap to 15134 bytes and to 4095 MiB.
        size_case{
            "interlaced_past_4_gib", colour_kind::rgb, 8, 21846, 65535, true, false,
            "interlaced PNG files of more than 256 MiB of pixels are not supported; this one has 4097 MiB"},
        size_case{
            "interlaced_largest", colour_kind::rgba, 16, 65535, 65535, true, false,
            "interlaced PNG files of more than 256 MiB of pixels are not supported; this one has 32768 MiB"},
        size_case{"interlaced_gray_1_bit_unpacked_a_byte_a_sample", colour_kind::gray, 1, 65535, 4096, true,
                  false, ""},
        size_case{
            "interlaced_gray_1_bit_a_row_past", colour_kind::gray, 1, 65535, 4097, true, false,
            "interlaced PNG files of more than 256 MiB of pixels are not supported; this one has 257 MiB"},
        size_case{"gray_as_mask", colour_kind::gray_alpha, 8, 5, 5, false, true, ""},
        size_case{"colour_as_mask", colour_kind::palette, 8, 5, 5, false, true,
                  "colour PNG files are not supported with --as-mask, which takes a gray one"},
        size_case{"too_large_comes_before_colour_as_mask", colour_kind::rgb, 8, 70000, 1, false, true,
                  "size 70000 x 1 is not supported: a PIC picture's sides are at most 65535"}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
