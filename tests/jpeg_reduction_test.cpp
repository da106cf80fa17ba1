// The reduction jpeg2pic --at-least decodes at: the largest of 1/8, 1/4 and
// 1/2 whose sides, rounded up as libjpeg rounds them and turned as the
// orientation says, keep the size asked for; and the sizes it takes.
#include "companions/jpeg/jpeg_reduction.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using companions::least_size;
using companions::picture_size;

TEST(parse_least_size, takes_either_side_left_out_and_nothing_else)
{
    const std::vector<std::pair<std::string, least_size>> taken{
        {"320x240", {320, 240}},         {"320x", {320, 0}}, {"x240", {0, 240}}, {"1x1", {1, 1}},
        {"65535x65535", {65535, 65535}}, {"007x", {7, 0}}};
    for (const auto& [text, size] : taken) {
        const std::optional<least_size> parsed = companions::parse_least_size(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->width, size.width) << text;
        EXPECT_EQ(parsed->height, size.height) << text;
    }
    for (const char* text : {"", "x", "320", "0x10", "10x0", "65536x", "x65536", "-5x", "5x-5", "5X5", "5x5x",
                             "5 x5", "x5x", "50%", "99999999999999999999x"})
        EXPECT_FALSE(companions::parse_least_size(text)) << text;
}

struct reduction_case {
    picture_size stored;
    int orientation;
    least_size wanted;
    std::uint32_t reduction;
};

TEST(reduction_for, keeps_both_sides_after_the_turn)
{
    const std::vector<reduction_case> cases{
        // A camera's 6000 x 4000 to a 320-wide thumbnail: 750 x 500 at 1/8.
        {{6000, 4000}, 1, {320, 0}, 8},
        {{6000, 4000}, 1, {751, 0}, 4},
        {{6000, 4000}, 1, {0, 1001}, 2},
        {{6000, 4000}, 1, {3001, 0}, 1},
        {{6000, 4000}, 1, {6001, 0}, 1},
        {{6000, 4000}, 1, {320, 600}, 4},
        // Turned a quarter (5 to 8) the stored height is the width shown.
        {{6000, 4000}, 6, {320, 0}, 8},
        {{6000, 4000}, 6, {501, 0}, 4},
        {{6000, 4000}, 8, {0, 751}, 4},
        {{6000, 4000}, 5, {500, 750}, 8},
        {{6000, 4000}, 3, {751, 0}, 4},
        // Sides rounded up: 4001 / 8 is 501 pixels, 17 / 8 is 3.
        {{4001, 9}, 1, {501, 0}, 8},
        {{4001, 9}, 1, {502, 0}, 4},
        {{17, 9}, 1, {3, 2}, 8},
        {{17, 9}, 1, {3, 3}, 4},
        {{17, 9}, 7, {2, 3}, 8},
        {{1, 1}, 1, {1, 1}, 8},
        {{1, 1}, 1, {2, 0}, 1},
        {{65500, 1}, 1, {8188, 1}, 8},
        {{65500, 1}, 1, {8189, 1}, 4},
    };
    for (const reduction_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored.width) + " x " + std::to_string(c.stored.height) +
                     ", orientation " + std::to_string(c.orientation) + ", at least " +
                     std::to_string(c.wanted.width) + " x " + std::to_string(c.wanted.height));
        EXPECT_EQ(companions::reduction_for(c.stored, c.orientation, c.wanted), c.reduction);
    }
}

TEST(reduced_size, rounds_each_side_up)
{
    for (std::uint32_t side : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 4000u, 65535u}) {
        for (std::uint32_t reduction : {1u, 2u, 4u, 8u}) {
            const std::uint32_t reduced = companions::reduced_side(side, reduction);
            EXPECT_GE(reduced * reduction, side) << side << " / " << reduction;
            EXPECT_LT((reduced - 1) * reduction, side) << side << " / " << reduction;
        }
    }
}

}  // namespace
