// piccrop's row kernel against the rule it keeps, pixel by pixel: every
// picture width up to 9, every window width up to 12 and every offset that
// puts the window anywhere from wholly before the row to wholly past it,
// colour and mask pixels, whole rows and the pieces the output cuts them in.
#include "companions/piccrop/window_row.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// The rule: pixel i is the row's pixel left + i, or the fill.
bytes model(const bytes& row, std::int64_t left, const bytes& fill, std::size_t width)
{
    const auto pixel = static_cast<std::int64_t>(fill.size());
    const auto row_width = static_cast<std::int64_t>(row.size()) / pixel;
    bytes out;
    for (std::size_t i = 0; i < width; ++i) {
        const std::int64_t x = left + static_cast<std::int64_t>(i);
        for (std::int64_t c = 0; c < pixel; ++c)
            out.push_back(x >= 0 && x < row_width ? row[static_cast<std::size_t>(x * pixel + c)]
                                                  : fill[static_cast<std::size_t>(c)]);
    }
    return out;
}

TEST(window_pixels, every_width_and_offset_against_the_rule)
{
    for (const bytes& fill : {bytes{200}, bytes{201, 202, 203}}) {
        const std::size_t pixel = fill.size();
        for (std::size_t row_width = 0; row_width <= 9; ++row_width) {
            bytes row(row_width * pixel);
            for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i + 1);
            for (std::size_t width = 1; width <= 12; ++width) {
                for (std::int64_t left = -14; left <= 11; ++left) {
                    SCOPED_TRACE(std::to_string(pixel) + " bytes a pixel, row of " +
                                 std::to_string(row_width) + ", window of " + std::to_string(width) + " at " +
                                 std::to_string(left));
                    // Guard bytes on both sides catch a write past the window.
                    bytes out(width * pixel + 2, 99);
                    companions::window_pixels(row, left, fill, std::span(out).subspan(1, width * pixel));
                    EXPECT_EQ(out.front(), 99);
                    EXPECT_EQ(out.back(), 99);
                    EXPECT_EQ(bytes(out.begin() + 1, out.end() - 1), model(row, left, fill, width));
                }
            }
        }
    }
}

// The output hands the kernel a row in pieces cut between pixels, each from
// its own column on: the pieces put together are the whole row.
TEST(window_pixels, a_row_in_pieces_is_the_whole_row)
{
    const bytes fill{7, 8, 9};
    bytes row(10 * 3);
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i + 1);
    for (std::int64_t left = -6; left <= 6; ++left) {
        const bytes whole = model(row, left, fill, 16);
        for (std::size_t cut = 0; cut <= 16; ++cut) {
            bytes out(16 * 3);
            companions::window_pixels(row, left, fill, std::span(out).first(cut * 3));
            companions::window_pixels(row, left + static_cast<std::int64_t>(cut), fill,
                                      std::span(out).subspan(cut * 3));
            EXPECT_EQ(out, whole) << "at " << left << ", cut after " << cut;
        }
    }
}

// Fill past the first few pixels is made by copying what is made; a long row
// of it must still be every pixel the fill.
TEST(window_pixels, a_long_fill_is_the_fill_throughout)
{
    const bytes fill{1, 2, 3};
    bytes out(65535 * 3);
    companions::window_pixels({}, 0, fill, out);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], fill[i % 3]) << "byte " << i;
}

}  // namespace
