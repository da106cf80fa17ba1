// picscale's refusals, each one line and status 1 with no out picture: sizes
// it cannot make, command lines it does not take, and inputs it cannot take
// whole (an out picture that is the input, a read that fails, a picture that
// ends early).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/file_cases.h"
#include "tests/support/programs.h"
#include "tests/support/read_errors.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

const std::string usage = "usage: picscale [--mask] [--filter NAME] SIZE [in.pic|-] [out.pic|-]\n";

const bytes small_picture = make_picture(4, 3, 7);

class picscale_refusals : public file_case_test {};

TEST_P(picscale_refusals, exit_1_with_one_line_and_no_picture)
{
    run_case(picscale);
}

INSTANTIATE_TEST_SUITE_P(
    cases, picscale_refusals,
    ::testing::Values(
        file_case{"side above 65535",
                  {"70000x10", "in.pic", "out.pic"},
                  {{"in.pic", small_picture}},
                  {},
                  {},
                  "picscale: size 70000 x 10 is above 65535\n",
                  std::nullopt},
        file_case{"a percentage above 65535",
                  {"200%", "in.pic", "out.pic"},
                  {{"in.pic", make_picture(40000, 1, 8)}},
                  {},
                  {},
                  "picscale: size 80000 x 2 is above 65535\n",
                  std::nullopt},
        file_case{"an aspect ratio above 65535",
                  {"x65535", "in.pic", "out.pic"},
                  {{"in.pic", small_picture}},
                  {},
                  {},
                  "picscale: size 87380 x 65535 is above 65535\n",
                  std::nullopt},
        file_case{"no pixels across",
                  {"5x5", "in.pic", "out.pic"},
                  {{"in.pic", pic_header_bytes(0, 7)}},
                  {},
                  {},
                  "picscale: a picture of 0 x 7 pixels has nothing to scale\n",
                  std::nullopt},
        file_case{"no rows",
                  {"5x5", "in.pic", "out.pic"},
                  {{"in.pic", pic_header_bytes(3, 0)}},
                  {},
                  {},
                  "picscale: a picture of 3 x 0 pixels has nothing to scale\n",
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

class picscale_input : public temp_folder_test {};

TEST_F(picscale_input, an_output_that_is_the_input_is_refused)
{
    const bytes picture = make_picture(4, 3, 7);
    put("in.pic", picture);
    const program_result result = run(picscale, {"2x2", "in.pic", "in.pic"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "picscale: out picture is the same file as the input\n");
    EXPECT_EQ(get("in.pic"), picture);
}

// A read error is said as one, never taken for a cut picture; the reasons are
// a POSIX system's.
class picscale_read_errors : public posix_only<> {};

TEST_F(picscale_read_errors, name_the_file_and_the_reason)
{
    expect_read_errors_said(picscale, folder_, {"2x2"});
}

// A picture that ends early is an error, whatever rows were made before it: a
// stored file is refused by its size before any output, a pipe when the cut comes.
TEST_F(picscale_input, a_truncated_picture_fails)
{
    const bytes picture = make_picture(8, 8, 9);
    const bytes cut = first_bytes(picture, picture.size() - 5);
    put("in.pic", cut);
    for (const std::string size : {"2x2", "16x16"}) {
        SCOPED_TRACE(size);
        const program_result stored = run(picscale, {size, "in.pic", "out.pic"});
        EXPECT_EQ(stored.exit_status, 1);
        EXPECT_EQ(stored.err,
                  "picscale: in.pic is truncated: it holds 191 bytes, a picture of 8 x 8 needs 196\n");
        EXPECT_FALSE(exists("out.pic"));
        const program_result piped = run(picscale, {size}, {.input = std::string(cut.begin(), cut.end())});
        EXPECT_EQ(piped.exit_status, 1);
        EXPECT_EQ(piped.err, "picscale: standard input is truncated\n");
    }
}

}  // namespace
