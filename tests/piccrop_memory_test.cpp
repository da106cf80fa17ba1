// piccrop streams in fixed memory: a window of 65535 columns and thousands of
// rows, mostly fill, across a wide picture stored or piped, takes what a small
// window of a small picture takes; measured by the kernel for the run alone.
#include <gtest/gtest.h>

#include "tests/support/peak_memory.h"
#include "tests/support/programs.h"

namespace {

using namespace testing_support;

constexpr long most_kib = 4 * 1024;
// Two blocks of rows and the output's buffer are fixed; what else moves with
// a run (the loader, the pipe's pages) stays well within this.
constexpr long allowance_kib = 512;

class piccrop_memory : public peak_memory_test {};

TEST_F(piccrop_memory, follows_neither_the_picture_nor_the_window)
{
    put("small.pic", make_picture(16, 16, 1));
    put("wide.pic", make_picture(65535, 64, 2));
    const long small = peak_kib(piccrop, {"4x4+2+2", "small.pic"});
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"65535x4096-100-2000", "wide.pic"}, {"100x100-50+30", "wide.pic"}}) {
        SCOPED_TRACE(args.front());
        const long stored = peak_kib(piccrop, args);
        EXPECT_LT(stored, most_kib);
        EXPECT_LT(stored, small + allowance_kib);
    }
    const long as_standard_input =
        peak_kib("/bin/sh", {"-c", "\"$0\" 65535x4096-100-2000 < \"$1\"", piccrop, "wide.pic"});
    EXPECT_LT(as_standard_input, small + allowance_kib);
    // Every row comes down the pipe, the rows around the window read through.
    const long piped = peak_kib("/bin/sh", {"-c", "cat \"$1\" | \"$0\" 100x100-50+30", piccrop, "wide.pic"});
    EXPECT_LT(piped, small + allowance_kib);
}

}  // namespace
