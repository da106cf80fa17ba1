// pic2png end to end: round trips through png2pic, the kind of file it makes,
// and its refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/needs.h"
#include "tests/support/png_files.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// Every test here hands the programs bare names such as in.pic, so put, get, path and exists must
// work in the same folder that the programs run in.
class pic2png_runs : public temp_folder_test {};

// Each picture goes PIC to PNG to PIC and must come back byte for byte, header included, once with
// the default options and once with --fast. The PNG itself is not compared, so its compression may
// change freely.
TEST_F(pic2png_runs, round_trips_give_back_the_same_bytes)
{
    // The sizes go for the edges: a single pixel, the widest row a 16-bit width can give (65535
    // pixels, 196605 bytes of colour), and many rows of only 6 bytes.
    const std::vector<std::pair<std::string, bytes>> pictures{
        {"one pixel", make_picture(1, 1, 1)}, {"random", make_picture(37, 23, 2)},
        {"photo-like", photo_like(300, 200)}, {"widest row", make_picture(65535, 2, 3)},
        {"tall", make_picture(2, 3000, 4)},
    };
    for (const auto& [title, picture] : pictures) {
        for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--fast"}}) {
            SCOPED_TRACE(title + (options.empty() ? "" : " --fast"));
            put("in.pic", picture);
            std::vector<std::string> args = options;
            args.insert(args.end(), {"in.pic", "out.png"});
            expect_run(run(pic2png, args), "", std::nullopt);
            expect_run(run(png2pic, {"out.png", "out.pic"}), "", picture);
            // Both rounds use the same name, so the result is cleared to make the next png2pic run
            // produce its own out.pic instead of being judged by this one.
            std::filesystem::remove(path("out.pic"));
        }
    }
}

TEST_F(pic2png_runs, a_mask_picture_becomes_a_gray_file_and_comes_back)
{
    const bytes mask = make_mask(41, 7, 5);
    put("in.pic", mask);
    expect_run(run(pic2png, {"--mask", "in.pic", "mask.png"}), "", std::nullopt);
    // In a PNG file the signature takes 8 bytes, the first chunk's length and type 4 each, and
    // width and height 4 each, which puts the bit depth at byte 24 and the colour type at 25.
    const bytes png = get("mask.png");
    // IHDR: 8 bits, colour type 0 (gray); a colour picture gives type 2.
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 0);
    expect_run(run(png2pic, {"--as-mask", "mask.png", "out.pic"}), "", mask);

    put("colour.pic", make_picture(5, 5, 6));
    EXPECT_EQ(run(pic2png, {"--fast", "colour.pic", "colour.png"}).exit_status, 0);
    EXPECT_EQ(get("colour.png")[24], 8);
    EXPECT_EQ(get("colour.png")[25], 2);
}

TEST_F(pic2png_runs, standard_streams_and_an_option_after_none)
{
    const bytes picture = make_picture(9, 4, 7);
    put("in.pic", picture);
    // With no output name the PNG comes out on standard output, where it is captured and stored so
    // that png2pic can read it back.
    const program_result to_pipe = run(pic2png, {"in.pic"});
    EXPECT_EQ(to_pipe.exit_status, 0);
    put("piped.png", to_bytes(to_pipe.out));
    expect_run(run(png2pic, {"piped.png", "out.pic"}), "", picture);
    std::filesystem::remove(path("out.pic"));
    // The shell takes the words after the script as $0 and $1, so pic2png feeds png2pic with
    // neither being given a file name. The quotes keep program paths with spaces whole. A
    // pipeline's status is that of its last command, so trouble in pic2png has to show through
    // what png2pic makes of its output.
    expect_run(run("/bin/sh", {"-c", "\"$0\" < in.pic | \"$1\" > out.pic", pic2png, png2pic}), "", picture);
}

// The mask that png2pic takes from alpha lays the picture over a background
// where it is opaque, through maskcomp.
TEST_F(pic2png_runs, alpha_mask_works_with_maskcomp)
{
    // Two pixels side by side: 10, 20, 30 fully opaque and 40, 50, 60 fully transparent. The
    // second colour must not turn up in the result.
    png_fixture logo{6 /* RGBA */, 8, false, 2, 1, {10, 20, 30, 255, 40, 50, 60, 0}};
    put("logo.png", encode_png(logo));
    put("background.pic", concat(pic_header_bytes(2, 1), {1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(run(png2pic, {"--alpha-mask", "mask.pic", "logo.png", "logo.pic"}).exit_status, 0);
    // The opaque left pixel comes from the logo and the right one, with alpha 0, from the
    // background's 4, 5, 6.
    expect_run(run(maskcomp, {"logo.pic", "background.pic", "mask.pic", "out.pic"}), "",
               concat(pic_header_bytes(2, 1), {10, 20, 30, 4, 5, 6}));
}

TEST_F(pic2png_runs, truncated_pictures_fail_as_pic2ppm_says)
{
    const bytes picture = make_picture(3, 2, 8);
    // A 3 x 2 colour picture takes 4 + 3 * 2 * 3 = 22 bytes, so the loop tries each length from 0
    // to 21.
    for (std::size_t length = 0; length < picture.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length));
        put("in.pic", first_bytes(picture, length));
        const program_result png = run(pic2png, {"in.pic", "out.png"});
        const program_result ppm = run(pic2ppm, {"in.pic", "out.ppm"});
        const std::string held = std::to_string(length) + (length == 1 ? " byte" : " bytes");
        // Ten bytes are 4 of header and 6 of pixels, exactly a 3 x 2 mask, so that length gets a
        // hint about --mask rather than a complaint about truncation. Length 3 is reported against
        // the header's 4 bytes, length 11 against the full 22.
        const std::string message =
            length < 4     ? "in.pic is truncated: it holds " + held + ", a PIC header needs 4"
            : length == 10 ? "in.pic holds a mask picture of 3 x 2, not a colour picture: give --mask"
                           : "in.pic is truncated: it holds " + held + ", a picture of 3 x 2 needs 22";
        EXPECT_EQ(png.exit_status, 1);
        EXPECT_EQ(png.err, "pic2png: " + message + "\n");
        EXPECT_EQ(ppm.err, "pic2ppm: " + message + "\n");
        // Nothing in the loop removes the outputs, so a file left behind at one length would fail
        // this check at the later lengths too.
        EXPECT_FALSE(exists("out.png"));
        EXPECT_FALSE(exists("out.ppm"));
    }
}

TEST_F(pic2png_runs, refusals)
{
    put("a.pic", make_picture(4, 4, 9));
    // A header alone is a complete 0 x 7 picture, since it has no pixels to hold. The refusal
    // expected below is therefore about PNG's smallest size, not about truncation.
    put("empty.pic", pic_header_bytes(0, 7));
    const std::string usage =
        "usage: pic2png [--mask] [--fast | --level N] [--threads N] [in.pic|-] [out.png|-]\n";
    // Mistakes on the command line print the usage line before the message; troubles with files
    // print the message alone. The ./a.pic case needs the files themselves compared, not the
    // spelling of their names, and /dev/full is the Linux device on which every write fails for
    // lack of space.
    expect_refused(
        pic2png,
        {{{"none.pic", "x.png"}, "pic2png: cannot open none.pic: No such file or directory\n"},
         {{".", "x.png"}, "pic2png: cannot open .: Is a directory\n"},
         {{"empty.pic", "x.png"},
          "pic2png: empty.pic: a picture of 0 x 7 pixels is not supported: a PNG file holds 1 or more a "
          "side\n"},
         {{"a.pic", "a.pic"}, "pic2png: out file is the same file as the picture\n"},
         {{"a.pic", "./a.pic"}, "pic2png: out file is the same file as the picture\n"},
         {{"a.pic", "no/x.png"}, "pic2png: cannot create no/x.png: No such file or directory\n"},
         {{"a.pic", "/dev/full"}, "pic2png: cannot write /dev/full: No space left on device\n"},
         {{"--best", "a.pic", "x.png"}, usage + "pic2png: unknown option --best\n"},
         {{"--level", "10", "a.pic", "x.png"}, usage + "pic2png: --level takes a number from 0 to 9\n"},
         {{"--level=-1", "a.pic", "x.png"}, usage + "pic2png: --level takes a number from 0 to 9\n"},
         {{"--level", "x", "a.pic", "x.png"}, usage + "pic2png: --level takes a number from 0 to 9\n"},
         {{"a.pic", "x.png", "--level"}, usage + "pic2png: option --level needs a number\n"},
         {{"--fast", "--level", "0", "a.pic", "x.png"},
          usage + "pic2png: --fast is --level 0: give one of them\n"},
         {{"a.pic", "x.png", "y.png"}, usage + "pic2png: bad number of arguments\n"}});
    // Two of the refused runs name a.pic as their output as well, so the input must still hold its
    // first bytes.
    EXPECT_EQ(get("a.pic"), make_picture(4, 4, 9));
    EXPECT_FALSE(exists("x.png"));
}

// netpbm, where installed, reads what pic2png writes, and png2pic what
// netpbm writes.
TEST_F(pic2png_runs, agree_with_netpbm)
{
    NEEDS_TOOL("pngtopnm", "netpbm");
    NEEDS_TOOL("pnmtopng", "netpbm");
    const bytes picture = photo_like(64, 48);
    put("in.pic", picture);
    ASSERT_EQ(run(pic2png, {"in.pic", "ours.png"}).exit_status, 0);
    ASSERT_EQ(run(pic2ppm, {"in.pic", "in.ppm"}).exit_status, 0);
    const program_result back = run("pngtopnm", {"ours.png"});
    ASSERT_EQ(back.exit_status, 0);
    // The comparison covers the whole PPM file, so the two programs must agree on the text of its
    // header as well as on the pixels.
    EXPECT_EQ(to_bytes(back.out), get("in.ppm"));
    const program_result theirs = run("pnmtopng", {"in.ppm"});
    ASSERT_EQ(theirs.exit_status, 0);
    put("theirs.png", to_bytes(theirs.out));
    expect_run(run(png2pic, {"theirs.png", "out.pic"}), "", picture);
}

}  // namespace
