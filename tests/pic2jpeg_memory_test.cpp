// pic2jpeg streams: without --progressive and --optimize its peak memory
// follows the width, never the height; with them it holds the coefficients,
// about 3 bytes a pixel at 4:2:0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/peak_memory.h"
#include "tests/support/programs.h"

namespace {

using namespace testing_support;

class pic2jpeg_memory : public peak_memory_test {};

TEST_F(pic2jpeg_memory, rows_stream_in_fixed_memory)
{
    put("short.pic", make_picture(2048, 64, 1));
    put("tall.pic", make_picture(2048, 4096, 2));
    put("widest.pic", make_picture(65500, 64, 3));
    const long short_kib = peak_kib(pic2jpeg, {"short.pic"});
    EXPECT_LT(short_kib, 8 * 1024);
    EXPECT_LT(peak_kib(pic2jpeg, {"tall.pic"}), short_kib + 512);
    EXPECT_LT(peak_kib(pic2jpeg, {"--subsampling", "444", "widest.pic"}), 8 * 1024);
}

// 2048 x 4096 pixels hold 24 MiB of coefficients at 4:2:0: the passes over
// them take that much more than streaming does, and no more than twice it.
TEST_F(pic2jpeg_memory, the_whole_picture_options_hold_the_coefficients)
{
    put("tall.pic", make_picture(2048, 4096, 2));
    const long streamed = peak_kib(pic2jpeg, {"tall.pic"});
    for (const char* option : {"--progressive", "--optimize"}) {
        const long held = peak_kib(pic2jpeg, {option, "tall.pic"});
        EXPECT_GT(held, streamed + 24 * 1024) << option;
        EXPECT_LT(held, streamed + 48 * 1024) << option;
    }
}

}  // namespace
