// pic2jpeg streams: without --progressive and --optimize its peak memory
// follows the width, never the height; with them it holds the coefficients,
// about 3 bytes a pixel at 4:2:0, and where the system cannot give them that
// is said as it is, not as the bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/address_limit.h"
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

class pic2jpeg_address_limit : public temp_folder_test {};

// A 4096 x 4096 picture holds 48 MiB of coefficients at 4:2:0, far below the
// 512 MiB bound: where an address-space limit leaves 16 MiB past what the
// streaming run needs, the library's allocation fails, and that is no picture
// past the bound. The picture is a sparse file of zeros.
TEST_F(pic2jpeg_address_limit, memory_the_system_refuses_is_out_of_memory)
{
    if (const auto why = address_limit_unavailable()) GTEST_SKIP() << *why;
    put("in.pic", pic_header_bytes(4096, 4096));
    std::filesystem::resize_file(path("in.pic"), 4 + 4096u * 4096u * 3u);
    const std::string folder = path("").string();
    const long least = least_address_limit(folder, pic2jpeg, {"in.pic", "out.jpg"});
    ASSERT_NE(least, 0);
    for (const char* option : {"--progressive", "--optimize"}) {
        std::filesystem::remove(path("out.jpg"));
        const program_result result =
            run_with_address_limit(folder, least + 16 * 1024, pic2jpeg, {option, "in.pic", "out.jpg"});
        EXPECT_EQ(result.exit_status, 1) << option;
        EXPECT_EQ(result.err, "pic2jpeg: out of memory\n") << option;
        EXPECT_EQ(names(), std::vector<std::string>{"in.pic"}) << option;
    }
}

}  // namespace
