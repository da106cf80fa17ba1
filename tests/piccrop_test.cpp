// piccrop end to end: windows inside, across every edge and wholly outside a
// picture, the fills, pipes in and out (the rows around the window read
// through), a picture cut before, inside and after its window, and the
// refusals. The pixels beside ImageMagick's are in piccrop_peers_test.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/file_cases.h"
#include "tests/support/programs.h"
#include "tests/support/read_errors.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// Runs piccrop on small generated pictures and compares its messages, exit status and output bytes
// with expected ones. Where the input has pixels, the expected picture comes from windowed, a
// plain pixel-by-pixel form of the crop rule that shares nothing with the program. Files live in a
// temporary folder, and out.pic is reused from run to run. The refusals are a table of arguments
// and exact error texts.
const std::string usage = "usage: piccrop [--mask] [--fill R,G,B|V] WxH+X+Y [in.pic|-] [out.pic|-]\n";

// The window as the rule makes it: pixel (i, j) is the picture's at (left + i,
// top + j) where it has one, the fill elsewhere.
bytes windowed(const bytes& picture, std::uint16_t width, std::uint16_t height, std::int64_t left,
               std::int64_t top, const bytes& fill)
{
    // Sides are stored low byte first: 300 comes as 44, 1 and reads back as 44 | 1 << 8. They are
    // held signed so that comparing them with a negative x or y stays right.
    const std::int64_t from_width = picture[0] | picture[1] << 8;
    const std::int64_t from_height = picture[2] | picture[3] << 8;
    // The fill settles the samples per pixel, three for colour and one for a mask, as the header
    // does not tell them apart. A caller must pass a fill that fits the picture.
    const std::size_t channels = fill.size();
    bytes out = pic_header_bytes(width, height);
    for (std::int64_t j = 0; j < height; ++j) {
        for (std::int64_t i = 0; i < width; ++i) {
            // With the window 5x5-3-3, i = 0 gives x = -3, outside, and i = 3 gives x = 0, the
            // first column: three rows and three columns of fill, then a 2 x 2 corner of picture.
            const std::int64_t x = left + i, y = top + j;
            const bool inside = x >= 0 && x < from_width && y >= 0 && y < from_height;
            for (std::size_t c = 0; c < channels; ++c) {
                // The conditional evaluates just the branch it picks, so a position outside is
                // never used as an index. In a 9 x 7 colour picture, x = 4, y = 3 starts at 4 + (3
                // * 9 + 4) * 3 = 97, the first 4 being the header.
                out.push_back(inside
                                  ? picture[4 + static_cast<std::size_t>(y * from_width + x) * channels + c]
                                  : fill[c]);
            }
        }
    }
    return out;
}

// One window given twice, as the argument the program parses and as the numbers for windowed;
// nothing derives one from the other, so they must be kept in step.
struct window_case {
    std::string window;
    std::uint16_t width, height;
    std::int64_t left, top;
};

// A 9 x 7 picture: inside, the whole of it, across each edge and corner,
// larger on every side, wholly outside on each side and far away.
const std::vector<window_case> windows{
    {"3x2+4+3", 3, 2, 4, 3},       {"9x7", 9, 7, 0, 0},        {"9x7+0+0", 9, 7, 0, 0},
    {"4x4-2+1", 4, 4, -2, 1},      {"4x4+7+1", 4, 4, 7, 1},    {"4x4+1-3", 4, 4, 1, -3},
    {"4x4+1+5", 4, 4, 1, 5},       {"5x5-3-3", 5, 5, -3, -3},  {"5x5+6+4", 5, 5, 6, 4},
    {"13x11-2-2", 13, 11, -2, -2}, {"3x3-3+0", 3, 3, -3, 0},   {"3x3+9+0", 3, 3, 9, 0},
    {"3x3+0-3", 3, 3, 0, -3},      {"3x3+0+7", 3, 3, 0, 7},    {"2x2-100000+70000", 2, 2, -100000, 70000},
    {"1x1+8+6", 1, 1, 8, 6},       {"20x1-5+3", 20, 1, -5, 3},
};

class piccrop_runs : public temp_folder_test {};

TEST_F(piccrop_runs, windows_anywhere_with_the_default_fills)
{
    const bytes picture = make_picture(9, 7, 1);
    const bytes mask = make_mask(9, 7, 2);
    put("in.pic", picture);
    put("mask.pic", mask);
    for (const window_case& w : windows) {
        SCOPED_TRACE(w.window);
        expect_run(run(piccrop, {w.window, "in.pic", "out.pic"}), "",
                   windowed(picture, w.width, w.height, w.left, w.top, {0, 0, 0}));
        expect_run(run(piccrop, {"--mask", w.window, "mask.pic", "out.pic"}), "",
                   windowed(mask, w.width, w.height, w.left, w.top, {255}));
    }
}

TEST_F(piccrop_runs, a_fill_of_ones_own)
{
    const bytes picture = make_picture(9, 7, 3);
    const bytes mask = make_mask(9, 7, 4);
    put("in.pic", picture);
    put("mask.pic", mask);
    expect_run(run(piccrop, {"--fill", "12,34,255", "5x5-3-3", "in.pic", "out.pic"}), "",
               windowed(picture, 5, 5, -3, -3, {12, 34, 255}));
    // Options are taken after the window too, and with the value joined by an equals sign. A fill
    // of 0 differs from a mask's default 255, so an ignored option would show.
    expect_run(run(piccrop, {"13x11-2-2", "--fill=0", "--mask", "mask.pic", "out.pic"}), "",
               windowed(mask, 13, 11, -2, -2, {0}));
}

// A picture with no pixels is all outside: the window is all fill.
TEST_F(piccrop_runs, a_picture_of_no_pixels_gives_all_fill)
{
    put("none.pic", pic_header_bytes(0, 5));
    for (const std::string window : {"2x2", "2x2-1-1"}) {
        SCOPED_TRACE(window);
        expect_run(run(piccrop, {"--fill", "1,2,3", window, "none.pic", "out.pic"}), "",
                   concat(pic_header_bytes(2, 2), {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
    }
    put("flat.pic", pic_header_bytes(5, 0));
    expect_run(run(piccrop, {"--mask", "1x2-1-1", "flat.pic", "out.pic"}), "",
               concat(pic_header_bytes(1, 2), {255, 255}));
}

// Rows above and below the window come down a pipe too, and are read through;
// a tall picture takes many blocks of them.
TEST_F(piccrop_runs, standard_streams)
{
    // The window covers columns 290 to 309 of a picture 300 wide, so its right half is fill, and
    // rows 1500 to 1509, with 1500 rows to pass over before it and 490 after.
    const bytes picture = make_picture(300, 2000, 5);
    const bytes expected = windowed(picture, 20, 10, 290, 1500, {0, 0, 0});
    put("in.pic", picture);
    for (const std::string line :
         {"'%s' 20x10+290+1500 - - < in.pic > out.pic", "'%s' 20x10+290+1500 < in.pic > out.pic",
          "'%s' 20x10+290+1500 in.pic > out.pic", "cat in.pic | '%s' 20x10+290+1500 - out.pic",
          "cat in.pic | '%s' 20x10+290+1500 > out.pic"}) {
        SCOPED_TRACE(line);
        std::string command = line;
        command.replace(command.find("%s"), 2, piccrop);
        expect_run(run("/bin/sh", {"-c", command}), "", expected);
        // Without this, a command that wrote nothing could pass on the file left by the one
        // before.
        std::filesystem::remove(path("out.pic"));
    }
}

// A pipe that ends early fails wherever the cut falls, the window's rows made
// before it staying on standard output; a stored file is refused by its size
// before anything is written.
TEST_F(piccrop_runs, a_picture_cut_short_fails_before_inside_and_after_the_window)
{
    const bytes picture = make_picture(10, 10, 6);
    const std::size_t row = 10 * 3;
    const bytes window_rows = windowed(picture, 4, 4, 2, 3, {0, 0, 0});
    const std::size_t out_row = 4 * 3;
    // rows_held counts the whole rows before the cut, window_rows_made those of them that lie in
    // the window, which spans rows 3 to 6. Six held rows are 0 to 5, and 3, 4 and 5 of these are
    // in the window, so 3 are made.
    const struct {
        std::size_t rows_held;
        std::size_t window_rows_made;
    } cuts[] = {{1, 0}, {4, 1}, {6, 3}, {8, 4}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(std::to_string(cut.rows_held) + " rows");
        // The 5 extra bytes end the data inside a row and inside a pixel: with 4 rows held, 4 + 4
        // * 30 + 5 = 129 bytes.
        const bytes held = first_bytes(picture, 4 + cut.rows_held * row + 5);
        put("in.pic", held);
        const program_result stored = run(piccrop, {"4x4+2+3", "in.pic", "out.pic"});
        EXPECT_EQ(stored.exit_status, 1);
        EXPECT_EQ(stored.err, "piccrop: in.pic is truncated: it holds " + std::to_string(held.size()) +
                                  " bytes, a picture of 10 x 10 needs 304\n");
        EXPECT_FALSE(exists("out.pic"));
        const program_result piped =
            run(piccrop, {"4x4+2+3"}, {.input = std::string(held.begin(), held.end())});
        EXPECT_EQ(piped.exit_status, 1);
        EXPECT_EQ(piped.err, "piccrop: standard input is truncated\n");
        // The header is out even when no window row was made: one held row gives 4 bytes, four
        // held rows give 4 + 12 = 16.
        EXPECT_EQ(to_bytes(piped.out), first_bytes(window_rows, 4 + cut.window_rows_made * out_row));
    }
}

class piccrop_input : public temp_folder_test {};

// Opening the output for writing would empty the input before it was read, so the refusal has to
// come first; the bytes are compared afterwards to show they were left alone.
TEST_F(piccrop_input, an_output_that_is_the_input_is_refused)
{
    const bytes picture = make_picture(4, 3, 7);
    put("in.pic", picture);
    expect_refused(piccrop,
                   {{{"2x2", "in.pic", "in.pic"}, "piccrop: out picture is the same file as the input\n"}});
    EXPECT_EQ(get("in.pic"), picture);
}

class piccrop_read_errors : public posix_only<> {};

TEST_F(piccrop_read_errors, name_the_file_and_the_reason)
{
    expect_read_errors_said(piccrop, folder_, {"2x2"});
}

// A whole 4 x 3 colour picture, 4 + 36 = 40 bytes, so that the cases built by refusal do not fail
// on the content of in.pic.
const bytes small_picture = make_picture(4, 3, 7);
const std::string bad_window =
    " (WIDTHxHEIGHT+X+Y or WIDTHxHEIGHT, sides from 1 to 65535, X and Y signed as +5 or -5)\n";

class piccrop_refusals : public file_case_test {};

TEST_P(piccrop_refusals, exit_1_with_one_line_and_no_picture)
{
    run_case(piccrop);
}

file_case refusal(const std::string& title, const std::vector<std::string>& args, const std::string& err)
{
    return {title, args, {{"in.pic", small_picture}}, {}, {}, err, std::nullopt};
}

// Mistakes in options or in the number of names expect the usage line before the message; bad
// values and bad files expect the message alone. A side of 0 is a bad window, while 70000 parses
// and fails on the size limit. --mask decides the form of the fill, one value with it and three
// without. The 2 x 1 input has 2 pixel bytes, right for a mask where colour needs 6, hence the
// hint to give --mask.
INSTANTIATE_TEST_SUITE_P(
    cases, piccrop_refusals,
    ::testing::Values(
        refusal("a side of 0", {"0x5+1+1", "in.pic", "out.pic"}, "piccrop: bad window 0x5+1+1" + bad_window),
        refusal("one offset", {"5x5+1", "in.pic", "out.pic"}, "piccrop: bad window 5x5+1" + bad_window),
        refusal("not a window", {"big", "in.pic", "out.pic"}, "piccrop: bad window big" + bad_window),
        refusal("a percentage", {"50%", "in.pic", "out.pic"}, "piccrop: bad window 50%" + bad_window),
        refusal("side above 65535", {"70000x2-5-5", "in.pic", "out.pic"},
                "piccrop: size 70000 x 2 is not supported: a PIC picture's sides are at most 65535\n"),
        refusal("a colour fill of one value", {"--fill", "255", "2x2", "in.pic", "out.pic"},
                "piccrop: bad fill 255 (R,G,B, each from 0 to 255)\n"),
        refusal("a sample above 255", {"--fill", "0,256,0", "2x2", "in.pic", "out.pic"},
                "piccrop: bad fill 0,256,0 (R,G,B, each from 0 to 255)\n"),
        refusal("a mask fill of three", {"--mask", "--fill", "0,0,0", "2x2", "in.pic", "out.pic"},
                "piccrop: bad fill 0,0,0 (one value from 0 to 255 for a mask picture)\n"),
        refusal("a missing input", {"2x2", "m.pic", "out.pic"},
                "piccrop: cannot open m.pic: No such file or directory\n"),
        file_case{"a mask picture given as a colour one",
                  {"2x2", "in.pic", "out.pic"},
                  {{"in.pic", bytes{2, 0, 1, 0, 7, 9}}},
                  {},
                  {},
                  "piccrop: in.pic holds a mask picture of 2 x 1, not a colour picture: give --mask\n",
                  std::nullopt},
        refusal("--fill with no value", {"2x2", "in.pic", "--fill"},
                usage + "piccrop: option --fill needs a fill colour\n"),
        refusal("no window", {"--mask"}, usage + "piccrop: bad number of arguments\n"),
        refusal("three names", {"2x2", "in.pic", "b.pic", "c.pic"},
                usage + "piccrop: bad number of arguments\n"),
        refusal("unknown option", {"--gravity", "2x2", "in.pic", "out.pic"},
                usage + "piccrop: unknown option --gravity\n"),
        refusal("a folder as input", {"2x2", ".", "out.pic"}, "piccrop: cannot open .: Is a directory\n"),
        file_case{"short header",
                  {"2x2", "in.pic", "out.pic"},
                  {{"in.pic", {4, 0, 3}}},
                  {},
                  {},
                  "piccrop: in.pic is truncated: it holds 3 bytes, a PIC header needs 4\n",
                  std::nullopt}));

}  // namespace
