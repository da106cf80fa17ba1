// piccrop's arguments as users type them: the window in ImageMagick's
// geometry, signs and all, and the fill for a picture and for a mask.
#include "companions/piccrop/crop_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using companions::crop_window;

// Digits are read as decimal with leading zeros allowed: "007x008+09+010" gives 7, 8, 9 and 10,
// where an octal reading would turn 010 into 8. A size without offsets gets 0 for both.
TEST(crop_window, the_forms_it_takes)
{
    const struct {
        std::string text;
        crop_window window;
    } cases[] = {
        {"640x480", {640, 480, 0, 0}},
        {"640x480+0+0", {640, 480, 0, 0}},
        {"10x20+3+4", {10, 20, 3, 4}},
        {"10x20-3+4", {10, 20, -3, 4}},
        {"10x20+3-4", {10, 20, 3, -4}},
        {"10x20-0-0", {10, 20, 0, 0}},
        {"1x1-999999999+999999999", {1, 1, -999999999, 999999999}},
        // Above a picture's sides, for the run to say with the size.
        {"70000x1", {70000, 1, 0, 0}},
        {"007x008+09+010", {7, 8, 9, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<crop_window> window = companions::parse_crop_window(c.text);
        // ASSERT rather than EXPECT: reading fields through an empty optional is undefined, so the
        // test has to stop here.
        ASSERT_TRUE(window);
        EXPECT_EQ(window->width, c.window.width);
        EXPECT_EQ(window->height, c.window.height);
        EXPECT_EQ(window->left, c.window.left);
        EXPECT_EQ(window->top, c.window.top);
    }
}

// The limit on a number is its digits, not what an int holds: 1234567890 fits in 32 signed bits
// yet is refused, while the nine digits of 999999999 pass in the test above. Offsets come as a
// pair or not at all, so "10x10+5" fails.
TEST(crop_window, what_it_refuses)
{
    for (const std::string text :
         {"",           "x",       "10",       "10x",        "x10",          "0x10",
          "10x0",       "10x10+5", "10x10+5+", "10x10++5+5", "10x10+5+5+5",  "10x10 +5+5",
          "10x10+5+5 ", "-10x10",  "10X10",    "10x10+a+5",  "1234567890x1", "1x1+1234567890+0",
          "10x10%",     "10x10!",  "10x10+5-", "+5+5"}) {
        EXPECT_FALSE(companions::parse_crop_window(text)) << text;
    }
}

// The second argument is how many values the text must hold: "255" passes with 1 and is refused
// with 3. Leading zeros are fine up to three digits, as in "010".
TEST(crop_window, fills_for_a_picture_and_a_mask)
{
    using bytes = std::vector<std::uint8_t>;
    EXPECT_EQ(companions::parse_fill("0,0,0", 3), bytes({0, 0, 0}));
    EXPECT_EQ(companions::parse_fill("255,128,7", 3), bytes({255, 128, 7}));
    EXPECT_EQ(companions::parse_fill("000,010,255", 3), bytes({0, 10, 255}));
    EXPECT_EQ(companions::parse_fill("255", 1), bytes({255}));
    EXPECT_EQ(companions::parse_fill("0", 1), bytes({0}));
    for (const std::string text : {"", "256,0,0", "1,2", "1,2,3,4", "1,,3", "1, 2,3", "-1,0,0", "0x10,0,0",
                                   "1000,0,0", "1,2,3,", "255"}) {
        EXPECT_FALSE(companions::parse_fill(text, 3)) << text;
    }
    for (const std::string text : {"", "256", "1,2,3", "-0", "+1", " 1", "1 "}) {
        EXPECT_FALSE(companions::parse_fill(text, 1)) << text;
    }
}

}  // namespace
