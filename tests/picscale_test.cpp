// picscale end to end: the size forms, every filter, pipes and an out file
// behind links (its refusals: picscale_refusals_test).
// Nearest's picks and a constant picture's colour are exact answers, so the
// files compare to the byte; the filters' arithmetic is checked against a
// model in resample_model_test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// What nearest makes of a picture: the source pixel floor((i + 0.5) * from / to) on each axis.
bytes nearest_scaled(const bytes& picture, std::uint16_t width, std::uint16_t height, int channels = 3)
{
    const std::size_t from_width = picture[0] | picture[1] << 8;
    const std::size_t from_height = picture[2] | picture[3] << 8;
    bytes out = pic_header_bytes(width, height);
    for (std::size_t j = 0; j < height; ++j) {
        const std::size_t y = (2 * j + 1) * from_height / (2 * height);
        for (std::size_t i = 0; i < width; ++i) {
            const std::size_t x = (2 * i + 1) * from_width / (2 * width);
            for (int c = 0; c < channels; ++c)
                out.push_back(picture[4 + (y * from_width + x) * channels + c]);
        }
    }
    return out;
}

bytes constant_picture(std::uint16_t width, std::uint16_t height, const bytes& pixel)
{
    bytes picture = pic_header_bytes(width, height);
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i)
        picture.insert(picture.end(), pixel.begin(), pixel.end());
    return picture;
}

struct size_case {
    std::string size;
    std::uint16_t from_width, from_height;
    std::uint16_t width, height;
};

void PrintTo(const size_case& c, std::ostream* os)
{
    *os << c.size << " of " << c.from_width << " x " << c.from_height;
}

class picscale_sizes : public temp_folder_test, public ::testing::WithParamInterface<size_case> {};

TEST_P(picscale_sizes, give_the_size_asked_for)
{
    const size_case& c = GetParam();
    const bytes picture = make_picture(c.from_width, c.from_height, 3);
    put("in.pic", picture);
    expect_run(run(picscale, {"--filter", "nearest", c.size, "in.pic", "out.pic"}), "",
               nearest_scaled(picture, c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(forms, picscale_sizes,
                         ::testing::Values(size_case{"4x3", 8, 6, 4, 3}, size_case{"4x", 8, 6, 4, 3},
                                           size_case{"x3", 8, 6, 4, 3}, size_case{"50%", 8, 6, 4, 3},
                                           size_case{"16x3", 8, 6, 16, 3}, size_case{"5x", 8, 6, 5, 4},
                                           size_case{"x5", 8, 6, 7, 5},
                                           // Halves round up: 2.5 x 1.5, 3 * 2 / 4.
                                           size_case{"50%", 5, 3, 3, 2}, size_case{"3x", 4, 2, 3, 2},
                                           size_case{"150%", 4, 2, 6, 3}, size_case{"33.3%", 10, 10, 3, 3},
                                           size_case{"12.5%", 8, 16, 1, 2},
                                           // At least 1.
                                           size_case{"3x", 10, 1, 3, 1}, size_case{"1%", 10, 1, 1, 1},
                                           size_case{"x1", 1, 40, 1, 1},
                                           size_case{"65535x1", 3, 1, 65535, 1}));

class picscale_runs : public temp_folder_test {};

// Weights that sum to one keep a constant colour exactly, whatever the filter,
// the factor or the kind of picture.
TEST_F(picscale_runs, every_filter_keeps_a_constant_picture)
{
    for (const std::string filter : {"lanczos3", "mitchell", "linear", "box", "nearest"}) {
        for (const std::string size : {"13x3", "3x9", "1x1", "200%"}) {
            SCOPED_TRACE(filter + " " + size);
            put("in.pic", constant_picture(7, 5, {10, 200, 77}));
            const bool doubled = size == "200%";
            const std::uint16_t width = doubled ? 14 : static_cast<std::uint16_t>(std::stoi(size));
            const std::uint16_t height =
                doubled ? 10 : static_cast<std::uint16_t>(std::stoi(size.substr(size.find('x') + 1)));
            expect_run(run(picscale, {"--filter=" + filter, size, "in.pic", "out.pic"}), "",
                       constant_picture(width, height, {10, 200, 77}));
            put("in.pic", constant_picture(7, 5, {99}));
            expect_run(run(picscale, {"--mask", "--filter", filter, size, "in.pic", "out.pic"}), "",
                       constant_picture(width, height, {99}));
        }
    }
}

// At its own size a picture comes back as it was from every filter that is 0
// at the neighbouring pixels; mitchell is not, and softens it a little, as
// its peers do.
TEST_F(picscale_runs, the_same_size_gives_the_picture_back_but_with_mitchell)
{
    const bytes picture = make_picture(31, 17, 6);
    put("in.pic", picture);
    for (const std::string filter : {"lanczos3", "linear", "box", "nearest"}) {
        SCOPED_TRACE(filter);
        expect_run(run(picscale, {"--filter", filter, "100%", "in.pic", "out.pic"}), "", picture);
    }
    ASSERT_EQ(run(picscale, {"--filter", "mitchell", "31x17", "in.pic", "out.pic"}).exit_status, 0);
    EXPECT_NE(get("out.pic"), picture);
}

// lanczos3 is the default; a mask picture is one byte a pixel.
TEST_F(picscale_runs, the_default_filter_and_mask_pictures)
{
    put("in.pic", make_picture(31, 17, 4));
    ASSERT_EQ(run(picscale, {"--filter", "lanczos3", "12x40", "in.pic", "lanczos3.pic"}).exit_status, 0);
    expect_run(run(picscale, {"12x40", "in.pic", "out.pic"}), "", get("lanczos3.pic"));
    std::filesystem::remove(path("out.pic"));
    const bytes mask = make_mask(9, 6, 5);
    put("mask.pic", mask);
    expect_run(run(picscale, {"--mask", "--filter", "nearest", "18x4", "mask.pic", "out.pic"}), "",
               nearest_scaled(mask, 18, 4, 1));
}

TEST_F(picscale_runs, standard_streams)
{
    const bytes picture = make_picture(6, 4, 6);
    const bytes expected = nearest_scaled(picture, 3, 2);
    put("in.pic", picture);
    for (const std::string command :
         {"\"$0\" --filter nearest 3x2 - - < in.pic > out.pic",
          "\"$0\" --filter nearest 3x2 < in.pic > out.pic", "\"$0\" --filter nearest 3x2 in.pic > out.pic",
          "cat in.pic | \"$0\" --filter nearest 3x2 - out.pic"}) {
        SCOPED_TRACE(command);
        expect_run(run("/bin/sh", {"-c", command, picscale}), "", expected);
        std::filesystem::remove(path("out.pic"));
    }
}

// A named out file behind a chain of as many links as the system follows (40)
// is replaced whole, as behind a shorter one: a new file takes its name, and
// every link stays a link.
class picscale_out_links : public posix_only<> {};

TEST_F(picscale_out_links, an_out_file_behind_forty_links_is_replaced_whole)
{
    const bytes old_picture = make_picture(1, 1, 4);
    put("o.pic", old_picture);
    std::string next = "o.pic";
    for (int i = 40; i >= 1; --i) {
        std::string link_name = "l";
        link_name += std::to_string(i);
        std::filesystem::create_symlink(next, path(link_name));
        next = link_name;
    }
    struct stat before {};
    ASSERT_EQ(stat(path("o.pic").c_str(), &before), 0);
    const bytes picture = make_picture(8, 8, 9);
    put("in.pic", picture);
    expect_run(run(picscale, {"8x8", "in.pic", "l1"}), "", std::nullopt);
    EXPECT_EQ(get("o.pic"), picture);
    EXPECT_TRUE(std::filesystem::is_symlink(path("l40")));
    // A new file took the name; one written in place would keep its number.
    struct stat after {};
    ASSERT_EQ(stat(path("o.pic").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
}

}  // namespace
