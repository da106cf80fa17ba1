// picscale end to end: the size forms, every filter, the refusals and pipes.
// Nearest's picks and a constant picture's colour are exact answers, so the
// files compare to the byte; the filters' arithmetic is checked against a
// model in resample_model_test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/file_cases.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

const std::string usage =
    "usage: picscale [--mask] [--filter NAME] [--fit] [--shrink-only] [--threads N] SIZE [in.pic|-] "
    "[out.pic|-]\n";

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

const bytes small_picture = make_picture(4, 3, 7);

class picscale_refusals : public file_case_test {};

TEST_P(picscale_refusals, exit_1_with_one_line_and_no_picture)
{
    run_case(picscale);
}

INSTANTIATE_TEST_SUITE_P(
    cases, picscale_refusals,
    ::testing::Values(
        file_case{
            "side above 65535",
            {"70000x10", "in.pic", "out.pic"},
            {{"in.pic", small_picture}},
            {},
            {},
            "picscale: in.pic: size 70000 x 10 is not supported: a PIC picture's sides are at most 65535\n",
            std::nullopt},
        file_case{
            "a percentage above 65535",
            {"200%", "in.pic", "out.pic"},
            {{"in.pic", make_picture(40000, 1, 8)}},
            {},
            {},
            "picscale: in.pic: size 80000 x 2 is not supported: a PIC picture's sides are at most 65535\n",
            std::nullopt},
        file_case{"an aspect ratio above 65535",
                  {"x65535", "in.pic", "out.pic"},
                  {{"in.pic", small_picture}},
                  {},
                  {},
                  "picscale: in.pic: size 87380 x 65535 is not supported: a PIC picture's sides are at most "
                  "65535\n",
                  std::nullopt},
        file_case{"no pixels across",
                  {"5x5", "in.pic", "out.pic"},
                  {{"in.pic", pic_header_bytes(0, 7)}},
                  {},
                  {},
                  "picscale: in.pic: a picture of 0 x 7 pixels is not supported: it has nothing to scale\n",
                  std::nullopt},
        file_case{"no rows",
                  {"5x5", "in.pic", "out.pic"},
                  {{"in.pic", pic_header_bytes(3, 0)}},
                  {},
                  {},
                  "picscale: in.pic: a picture of 3 x 0 pixels is not supported: it has nothing to scale\n",
                  std::nullopt},
        file_case{
            "side 0",
            {"0x5", "in.pic", "out.pic"},
            {{"in.pic", small_picture}},
            {},
            {},
            "picscale: bad size 0x5 (WIDTHxHEIGHT, WIDTHx, xHEIGHT or PERCENT%, sides from 1 to 65535)\n",
            std::nullopt},
        file_case{"no number",
                  {"x", "in.pic", "out.pic"},
                  {{"in.pic", small_picture}},
                  {},
                  {},
                  "picscale: bad size x (WIDTHxHEIGHT, WIDTHx, xHEIGHT or PERCENT%, sides from 1 to 65535)\n",
                  std::nullopt},
        file_case{
            "not a size",
            {"big", "in.pic", "out.pic"},
            {{"in.pic", small_picture}},
            {},
            {},
            "picscale: bad size big (WIDTHxHEIGHT, WIDTHx, xHEIGHT or PERCENT%, sides from 1 to 65535)\n",
            std::nullopt},
        file_case{
            "three sides",
            {"2x2x2", "in.pic", "out.pic"},
            {{"in.pic", small_picture}},
            {},
            {},
            "picscale: bad size 2x2x2 (WIDTHxHEIGHT, WIDTHx, xHEIGHT or PERCENT%, sides from 1 to 65535)\n",
            std::nullopt},
        file_case{
            "zero percent",
            {"0%", "in.pic", "out.pic"},
            {{"in.pic", small_picture}},
            {},
            {},
            "picscale: bad size 0% (WIDTHxHEIGHT, WIDTHx, xHEIGHT or PERCENT%, sides from 1 to 65535)\n",
            std::nullopt},
        file_case{
            "a negative side",
            {"-4x3", "in.pic", "out.pic"},
            {{"in.pic", small_picture}},
            {},
            {},
            "picscale: bad size -4x3 (WIDTHxHEIGHT, WIDTHx, xHEIGHT or PERCENT%, sides from 1 to 65535)\n",
            std::nullopt},
        file_case{"unknown filter",
                  {"--filter", "bicubic", "2x2", "in.pic", "out.pic"},
                  {{"in.pic", small_picture}},
                  {},
                  {},
                  "picscale: unknown filter bicubic (lanczos3, mitchell, linear, box, nearest)\n",
                  std::nullopt},
        file_case{"--filter with no name",
                  {"--filter"},
                  {},
                  {},
                  {},
                  usage + "picscale: option --filter needs a filter name\n",
                  std::nullopt},
        file_case{
            "no size", {"--mask"}, {}, {}, {}, usage + "picscale: bad number of arguments\n", std::nullopt},
        file_case{"three names",
                  {"2x2", "a.pic", "b.pic", "c.pic"},
                  {},
                  {},
                  {},
                  usage + "picscale: bad number of arguments\n",
                  std::nullopt},
        file_case{"unknown option",
                  {"--fast", "2x2", "in.pic", "out.pic"},
                  {{"in.pic", small_picture}},
                  {},
                  {},
                  usage + "picscale: unknown option --fast\n",
                  std::nullopt},
        file_case{"missing input",
                  {"2x2", "none.pic", "out.pic"},
                  {},
                  {},
                  {},
                  "picscale: cannot open none.pic: No such file or directory\n",
                  std::nullopt},
        file_case{"a folder as input",
                  {"2x2", "folder", "out.pic"},
                  {},
                  {"folder"},
                  {},
                  "picscale: cannot open folder: Is a directory\n",
                  std::nullopt},
        file_case{"short header",
                  {"2x2", "in.pic", "out.pic"},
                  {{"in.pic", {4, 0, 3}}},
                  {},
                  {},
                  "picscale: in.pic is truncated: it holds 3 bytes, a PIC header needs 4\n",
                  std::nullopt},
        file_case{"a mask picture without --mask",
                  {"2x2", "in.pic", "out.pic"},
                  {{"in.pic", bytes{2, 0, 1, 0, 7, 9}}},
                  {},
                  {},
                  "picscale: in.pic holds a mask picture of 2 x 1, not a colour picture: give --mask\n",
                  std::nullopt}));

}  // namespace
