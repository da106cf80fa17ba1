// picscale streams: its peak memory stays under 8 MiB for the extremes of
// shrinking (65535 x 64 to one pixel) and enlarging (1024 x 1024 to 16384 x
// 16384, written to /dev/null), and follows the widths, never the heights;
// measured by the kernel for the child alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/peak_memory.h"
#include "tests/support/programs.h"

namespace {

using namespace testing_support;

constexpr long most_kib = 8 * 1024;

class picscale_memory : public peak_memory_test {
   protected:
    long peak_kib(const std::vector<std::string>& args) { return peak_memory_test::peak_kib(picscale, args); }
};

TEST_F(picscale_memory, shrinking_65535_x_64_to_one_pixel)
{
    put("wide.pic", make_picture(65535, 64, 1));
    EXPECT_LT(peak_kib({"1x1", "wide.pic"}), most_kib);
}

TEST_F(picscale_memory, enlarging_1024_x_1024_to_16384_x_16384)
{
    put("square.pic", make_picture(1024, 1024, 2));
    EXPECT_LT(peak_kib({"16384x16384", "square.pic"}), most_kib);
}

// The tallest picture against a short one of its width, each scaled by a row
// less: the vertical weights of every output row, held at once, came to 2.7 MiB
// more, so a 16384-wide picture of 65535 rows went past the stated 5 MiB.
TEST_F(picscale_memory, a_tall_picture_takes_what_a_short_one_of_its_width_takes)
{
    put("short.pic", make_picture(16, 100, 3));
    put("tall.pic", make_picture(16, 65535, 4));
    const long short_kib = peak_kib({"16x99", "short.pic"});
    EXPECT_LT(peak_kib({"16x65534", "tall.pic"}), short_kib + 512);
}

}  // namespace
