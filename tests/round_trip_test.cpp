// rgbsplit then rgbjoin, and rawconv then raw2pic, give back the picture to the
// byte, to a file and down a pipe, at the sizes where a fault would show: the
// empty and the smallest picture, the longest row and column, one pixel past a
// converter chunk, and outputs that pass a write boundary by one byte.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

struct size_case {
    std::string title;
    std::uint16_t width;
    std::uint16_t height;
};

void PrintTo(const size_case& c, std::ostream* os)
{
    *os << c.width << " x " << c.height;
}

class round_trip : public temp_folder_test, public ::testing::WithParamInterface<size_case> {
   protected:
    void expect_success(const program_result& result, const std::string& what)
    {
        EXPECT_EQ(result.exit_status, 0) << what;
        EXPECT_EQ(result.err, "") << what;
    }
};

TEST_P(round_trip, split_then_join_and_raw_out_then_back_give_the_picture)
{
    const size_case& c = GetParam();
    const bytes picture = make_picture(c.width, c.height, c.width ^ c.height);
    put("photo.pic", picture);
    const std::string width = std::to_string(c.width);
    const std::string height = std::to_string(c.height);

    ASSERT_EQ(run(rgbsplit, {"photo"}).exit_status, 0);
    expect_success(run(rgbjoin, {"photo", width, height, "joined.pic"}), "rgbjoin");
    EXPECT_EQ(get("joined.pic"), picture) << "rgbjoin to a file";
    const program_result joined = run(rgbjoin, {"photo", width, height});
    expect_success(joined, "rgbjoin to standard output");
    EXPECT_EQ(to_bytes(joined.out), picture) << "rgbjoin to standard output";

    ASSERT_EQ(run(rawconv, {"photo"}).exit_status, 0);
    expect_success(run(raw2pic, {"photo.raw", "back.pic"}), "raw2pic");
    EXPECT_EQ(get("back.pic"), picture) << "raw2pic to a file";
    const program_result back = run(raw2pic, {"photo.raw"});
    expect_success(back, "raw2pic to standard output");
    EXPECT_EQ(to_bytes(back.out), picture) << "raw2pic to standard output";
}

// 4 + 3 x 262143 = 3 x 2^18 + 1: the out picture passes its third write
// boundary by one byte. 262145 pixels make each plane pass its first by one,
// and 87371 pixels the RAW file (32 + 3 x 87371 = 2^18 + 1).
INSTANTIATE_TEST_SUITE_P(sizes, round_trip,
                         ::testing::Values(size_case{"empty", 0, 0}, size_case{"no_rows", 7, 0},
                                           size_case{"one_pixel", 1, 1}, size_case{"longest_row", 65535, 1},
                                           size_case{"longest_column", 1, 65535},
                                           size_case{"past_a_split_chunk", 47, 383},
                                           size_case{"past_a_raw_chunk", 59, 339},
                                           size_case{"picture_past_a_boundary", 511, 513},
                                           size_case{"planes_past_a_boundary", 5, 52429},
                                           size_case{"raw_past_a_boundary", 41, 2131}),
                         [](const auto& info) { return info.param.title; });

}  // namespace
