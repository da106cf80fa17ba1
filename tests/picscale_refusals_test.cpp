// picscale's refusals, each one line and status 1 with no out picture: sizes
// it cannot make, command lines it does not take, and inputs it cannot take
// whole (an out picture that is the input, a read that fails, a picture that
// ends early).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/file_cases.h"
#include "tests/support/programs.h"
#include "tests/support/read_errors.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

const std::string usage =
    "usage: picscale [--mask] [--filter NAME] [--fit] [--shrink-only] [--threads N] SIZE [in.pic|-] "
    "[out.pic|-]\n";

const bytes small_picture = make_picture(4, 3, 7);

// picscale with these arguments and in.pic holding `input` (none when empty),
// refused with `err`.
file_case refused(std::string title, std::vector<std::string> args, std::string err,
                  const bytes& input = small_picture)
{
    file_case refusal{.title = std::move(title), .args = std::move(args), .err = std::move(err)};
    if (!input.empty()) refusal.inputs = {{"in.pic", input}};
    return refusal;
}

// A size that is not one of the forms, on a small picture.
file_case bad_size(std::string title, const std::string& size)
{
    return refused(std::move(title), {size, "in.pic", "out.pic"},
                   "picscale: bad size " + size +
                       " (WIDTHxHEIGHT, WIDTHx, xHEIGHT or PERCENT%, sides from 1 to 65535)\n");
}

class picscale_refusals : public file_case_test {};

TEST_P(picscale_refusals, exit_1_with_one_line_and_no_picture)
{
    run_case(picscale);
}

INSTANTIATE_TEST_SUITE_P(
    cases, picscale_refusals,
    ::testing::Values(
        refused(
            "side above 65535", {"70000x10", "in.pic", "out.pic"},
            "picscale: in.pic: size 70000 x 10 is not supported: a PIC picture's sides are at most 65535\n"),
        refused(
            "a percentage above 65535", {"200%", "in.pic", "out.pic"},
            "picscale: in.pic: size 80000 x 2 is not supported: a PIC picture's sides are at most 65535\n",
            make_picture(40000, 1, 8)),
        refused("an aspect ratio above 65535", {"x65535", "in.pic", "out.pic"},
                "picscale: in.pic: size 87380 x 65535 is not supported: a PIC picture's sides are at most "
                "65535\n"),
        refused("no pixels across", {"5x5", "in.pic", "out.pic"},
                "picscale: in.pic: a picture of 0 x 7 pixels is not supported: it has nothing to scale\n",
                pic_header_bytes(0, 7)),
        refused("no rows", {"5x5", "in.pic", "out.pic"},
                "picscale: in.pic: a picture of 3 x 0 pixels is not supported: it has nothing to scale\n",
                pic_header_bytes(3, 0)),
        bad_size("side 0", "0x5"), bad_size("no number", "x"), bad_size("not a size", "big"),
        bad_size("three sides", "2x2x2"), bad_size("zero percent", "0%"), bad_size("a negative side", "-4x3"),
        refused("unknown filter", {"--filter", "bicubic", "2x2", "in.pic", "out.pic"},
                "picscale: unknown filter bicubic (lanczos3, mitchell, linear, box, nearest)\n"),
        refused("--filter with no name", {"--filter"},
                usage + "picscale: option --filter needs a filter name\n", {}),
        refused("no size", {"--mask"}, usage + "picscale: bad number of arguments\n", {}),
        refused("three names", {"2x2", "a.pic", "b.pic", "c.pic"},
                usage + "picscale: bad number of arguments\n", {}),
        refused("unknown option", {"--fast", "2x2", "in.pic", "out.pic"},
                usage + "picscale: unknown option --fast\n"),
        refused("missing input", {"2x2", "none.pic", "out.pic"},
                "picscale: cannot open none.pic: No such file or directory\n", {}),
        file_case{.title = "a folder as input",
                  .args = {"2x2", "folder", "out.pic"},
                  .folders = {"folder"},
                  .err = "picscale: cannot open folder: Is a directory\n"},
        refused("short header", {"2x2", "in.pic", "out.pic"},
                "picscale: in.pic is truncated: it holds 3 bytes, a PIC header needs 4\n", {4, 0, 3}),
        refused("a mask picture without --mask", {"2x2", "in.pic", "out.pic"},
                "picscale: in.pic holds a mask picture of 2 x 1, not a colour picture: give --mask\n",
                {2, 0, 1, 0, 7, 9})));

class picscale_input : public temp_folder_test {};

TEST_F(picscale_input, an_output_that_is_the_input_is_refused)
{
    const bytes picture = make_picture(4, 3, 7);
    put("in.pic", picture);
    expect_refused(picscale,
                   {{{"2x2", "in.pic", "in.pic"}, "picscale: out picture is the same file as the input\n"}});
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
