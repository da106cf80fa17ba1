/*
 * Runs ppm2pic and pic2ppm on small files and compares exit status, messages and output bytes.
 * Expected files are put together from the same parts: a PIC picture is a 4-byte header followed
 * by the very raster that a binary PPM or PGM holds after its text header, so converting means
 * changing the header and copying the rest. A table covers the headers ppm2pic takes and refuses.
 * The tests after it cover round trips, refusals, the number of read calls on a long header, and
 * agreement with the netpbm tools.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_cases.h"
#include "tests/support/needs.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// Nothing is put between the two parts, so the header passed in has to end with the one
// white-space character that separates it from the raster.
bytes netpbm_file(const std::string& header, const bytes& raster)
{
    return concat(to_bytes(header), raster);
}

// Skips the 4-byte PIC header. The picture must hold at least those 4 bytes, or the range would
// start beyond its end.
bytes pixel_area(const bytes& picture)
{
    return bytes(picture.begin() + 4, picture.end());
}

const bytes picture = make_picture(5, 3, 1);
// Made from picture, so it has to be defined after it. It holds 5 x 3 x 3 = 45 bytes, which makes
// the whole picture 49.
const bytes raster = pixel_area(picture);
const bytes picture_9_19 = make_picture(9, 19, 2);

// The 5 x 3 file with `space` alone between every two fields and before the raster.
bytes spaced_by(char space)
{
    // Count first, then character, in parentheses: with braces this would be a string of two
    // characters, the first with the value 1.
    const std::string s(1, space);
    return netpbm_file("P6" + s + "5" + s + "3" + s + "255" + s, raster);
}

// ppm2pic in.ppm out.pic on a file holding `input`: status 0 and the out
// picture `out`, or status 1 and one line that says `err`.
file_case ppm2pic_row(std::string title, const bytes& input, const std::string& err, std::optional<bytes> out)
{
    // An empty err stands for success and stays empty; other texts get the program's name and a
    // newline, so "in.ppm is truncated" is expected as "ppm2pic: in.ppm is truncated" and a line
    // end. Rows that fail pass no out picture.
    return {.title = std::move(title),
            .args = {"in.ppm", "out.pic"},
            .inputs = {{"in.ppm", input}},
            .err = err.empty() ? "" : "ppm2pic: " + err + "\n",
            .out = std::move(out)};
}

class ppm2pic_run : public file_case_test {};

TEST_P(ppm2pic_run, exit_status_message_and_picture)
{
    run_case(ppm2pic);
}

// Many rows stand in pairs on either side of a limit. A side of 65535 is converted and 65536 is
// refused for its size. 4294967295, the largest 32-bit number, is still read and then refused for
// its size, while 4294967296 is already a bad header. A raster may be too long, as the surplus is
// ignored, but not too short: 40 of the 45 bytes count as truncated. A width of 0 is valid and
// gives a picture that is only its header. The titles become test names, so they must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    cases, ppm2pic_run,
    ::testing::Values(
        ppm2pic_row("plain_header", netpbm_file("P6\n5 3\n255\n", raster), "", picture),
        ppm2pic_row("comments_and_white_space",
                    netpbm_file("P6 # made by hand\n\t5#width\n 3\r\n#max\n255\t", raster), "", picture),
        ppm2pic_row("pgm_becomes_a_mask", netpbm_file("P5\n5 3\n255\n", bytes(15, 0x80)), "",
                    concat(pic_header_bytes(5, 3), bytes(15, 0x80))),
        ppm2pic_row("space_between_fields", spaced_by(' '), "", picture),
        ppm2pic_row("tab_between_fields", spaced_by('\t'), "", picture),
        ppm2pic_row("newline_between_fields", spaced_by('\n'), "", picture),
        ppm2pic_row("vertical_tab_between_fields", spaced_by('\v'), "", picture),
        ppm2pic_row("form_feed_between_fields", spaced_by('\f'), "", picture),
        ppm2pic_row("carriage_return_between_fields", spaced_by('\r'), "", picture),
        ppm2pic_row("every_digit_9", netpbm_file("P6\n9 19\n255\n", pixel_area(picture_9_19)), "",
                    picture_9_19),
        ppm2pic_row("surplus_ignored", netpbm_file("P6\n5 3\n255\n", concat(raster, {1, 2})), "", picture),
        ppm2pic_row("size_0", netpbm_file("P6\n0 7\n255\n", {}), "", pic_header_bytes(0, 7)),
        ppm2pic_row("largest_width", netpbm_file("P6\n65535 1\n255\n", bytes(65535 * 3, 9)), "",
                    concat(pic_header_bytes(65535, 1), bytes(65535 * 3, 9))),
        ppm2pic_row("plain_ppm", to_bytes("P3\n1 1\n255\n1 2 3\n"),
                    "in.ppm: plain (P3/P2) files are not supported; convert to P6 or P5", std::nullopt),
        ppm2pic_row("plain_pgm", to_bytes("P2\n1 1\n255\n1\n"),
                    "in.ppm: plain (P3/P2) files are not supported; convert to P6 or P5", std::nullopt),
        ppm2pic_row("pam", to_bytes("P7\nWIDTH 1\n"),
                    "in.ppm: netpbm files other than binary PPM (P6) and PGM (P5) are not supported",
                    std::nullopt),
        ppm2pic_row("not_netpbm", to_bytes("GIF89a"), "in.ppm is a GIF file, not a netpbm file",
                    std::nullopt),
        ppm2pic_row("empty", {}, "in.ppm is not a netpbm file", std::nullopt),
        ppm2pic_row(
            "maxval_65535", netpbm_file("P6\n1 1\n65535\n", bytes(6)),
            "in.ppm: maxval 65535 is not supported; only 255 is (convert with ImageMagick's -depth 8 or "
            "netpbm's pamdepth 255)",
            std::nullopt),
        ppm2pic_row("maxval_15", netpbm_file("P5\n1 1\n15\n", bytes(1)),
                    "in.ppm: maxval 15 is not supported; only 255 is (convert with ImageMagick's -depth 8 or "
                    "netpbm's pamdepth 255)",
                    std::nullopt),
        ppm2pic_row("too_wide", netpbm_file("P6\n65536 1\n255\n", {}),
                    "in.ppm: size 65536 x 1 is not supported: a PIC picture's sides are at most 65535",
                    std::nullopt),
        ppm2pic_row("largest_height", netpbm_file("P5\n1 65535\n255\n", bytes(65535, 7)), "",
                    concat(pic_header_bytes(1, 65535), bytes(65535, 7))),
        ppm2pic_row("one_too_high", netpbm_file("P5\n1 65536\n255\n", {}),
                    "in.ppm: size 1 x 65536 is not supported: a PIC picture's sides are at most 65535",
                    std::nullopt),
        ppm2pic_row("largest_header_number", netpbm_file("P6\n4294967295 1\n255\n", {}),
                    "in.ppm: size 4294967295 x 1 is not supported: a PIC picture's sides are at most 65535",
                    std::nullopt),
        ppm2pic_row("header_number_above_32_bits", netpbm_file("P6\n1 4294967296\n255\n", {}),
                    "in.ppm is corrupt: bad header", std::nullopt),
        ppm2pic_row("too_high", netpbm_file("P5\n1 99999999999\n255\n", {}), "in.ppm is corrupt: bad header",
                    std::nullopt),
        ppm2pic_row("header_cut_short", to_bytes("P6\n5 3"), "in.ppm is corrupt: bad header", std::nullopt),
        ppm2pic_row("no_separator_before_raster", to_bytes("P6\n5 3\n255"), "in.ppm is corrupt: bad header",
                    std::nullopt),
        ppm2pic_row("truncated_raster", netpbm_file("P6\n5 3\n255\n", first_bytes(raster, 40)),
                    "in.ppm is truncated", std::nullopt)),
    [](const auto& info) { return info.param.title; });

class ppm_files : public temp_folder_test {};

TEST_F(ppm_files, round_trip_ppm_pic_ppm)
{
    const bytes ppm = netpbm_file("P6\n5 3\n255\n", raster);
    // The input header has a comment and its fields on one line, unlike the one pic2ppm writes.
    // The way back is therefore compared with ppm, not with this file: the pixels survive the
    // trip, the layout of the header does not.
    put("in.ppm", netpbm_file("P6 #c\n5 3 255\n", raster));
    ASSERT_EQ(run(ppm2pic, {"in.ppm", "mid.pic"}).exit_status, 0);
    EXPECT_EQ(get("mid.pic"), picture);
    const program_result back = run(pic2ppm, {"mid.pic", "back.ppm"});
    EXPECT_EQ(back.exit_status, 0);
    EXPECT_EQ(back.err, "");
    EXPECT_EQ(get("back.ppm"), ppm);
    const program_result piped = run(pic2ppm, {"mid.pic", "-"});
    EXPECT_EQ(piped.exit_status, 0);
    EXPECT_EQ(to_bytes(piped.out), ppm);
}

TEST_F(ppm_files, pic2ppm_failures)
{
    // The header of 4 bytes is whole here and gives the size 5 x 3, so the message can name the 49
    // bytes needed. stub.pic stops one byte short of a header and gets a different message.
    put("short.pic", first_bytes(picture, 20));
    put("stub.pic", {5, 0, 3});
    put("a.pic", picture);
    // Each entry pairs the arguments with the exact text expected on standard error. Mistakes in
    // the arguments print the usage line before the message; failures with files print the message
    // alone.
    expect_refused(
        pic2ppm,
        {{{"a.pic", "x.ppm", "y.ppm"},
          "usage: pic2ppm [--mask] [in.pic|-] [out.ppm|-]\npic2ppm: bad number of arguments\n"},
         {{"--gray", "a.pic", "x.ppm"},
          "usage: pic2ppm [--mask] [in.pic|-] [out.ppm|-]\npic2ppm: unknown option --gray\n"},
         {{"none.pic", "x.ppm"}, "pic2ppm: cannot open none.pic: No such file or directory\n"},
         {{"stub.pic", "x.ppm"}, "pic2ppm: stub.pic is truncated: it holds 3 bytes, a PIC header needs 4\n"},
         {{"short.pic", "x.ppm"},
          "pic2ppm: short.pic is truncated: it holds 20 bytes, a picture of 5 x 3 needs 49\n"},
         {{"a.pic", "a.pic"}, "pic2ppm: out file is the same file as the picture\n"},
         {{"a.pic", "no/x.ppm"}, "pic2ppm: cannot create no/x.ppm: No such file or directory\n"},
         {{"a.pic", "/dev/full"}, "pic2ppm: cannot write /dev/full: No space left on device\n"}});
    // One of the commands names a.pic as input and output, so this shows that the refusal came
    // before the file was emptied or written.
    EXPECT_EQ(get("a.pic"), picture);
}

// --mask says the input is a mask picture: it leaves as PGM and comes back
// through ppm2pic the same; a stored mask cut short is refused like a picture,
// before any output is made.
TEST_F(ppm_files, mask_round_trip_through_pgm)
{
    const bytes mask = make_mask(7, 3, 4);
    put("mask.pic", mask);
    expect_run(run(pic2ppm, {"--mask", "mask.pic", "mask.pgm"}), "", std::nullopt);
    // Mask bytes pass into the PGM as they are, neither scaled nor inverted, at one byte per
    // pixel.
    EXPECT_EQ(get("mask.pgm"), netpbm_file("P5\n7 3\n255\n", pixel_area(mask)));
    expect_run(run(ppm2pic, {"mask.pgm", "out.pic"}), "", mask);
    put("short.pic", first_bytes(mask, 20));
    // A mask of 7 x 3 needs 4 + 21 = 25 bytes. Without --mask the same header would call for 4 +
    // 63 = 67, so the number in the message shows that the option takes part in the length check.
    const program_result short_mask = run(pic2ppm, {"--mask", "short.pic", "short.pgm"});
    EXPECT_EQ(short_mask.exit_status, 1);
    EXPECT_EQ(short_mask.err,
              "pic2ppm: short.pic is truncated: it holds 20 bytes, a mask picture of 7 x 3 needs 25\n");
    EXPECT_FALSE(exists("short.pgm"));
}

TEST_F(ppm_files, ppm2pic_refusals)
{
    put("in.ppm", netpbm_file("P6\n5 3\n255\n", raster));
    expect_refused(ppm2pic,
                   {{{"in.ppm", "x.pic", "y.pic"},
                     "usage: ppm2pic [in.ppm|in.pgm|-] [out.pic|-]\nppm2pic: bad number of arguments\n"},
                    {{"none.ppm", "x.pic"}, "ppm2pic: cannot open none.ppm: No such file or directory\n"},
                    {{"in.ppm", "in.ppm"}, "ppm2pic: out picture is the same file as the input\n"},
                    {{"in.ppm", "no/x.pic"}, "ppm2pic: cannot create no/x.pic: No such file or directory\n"},
                    {{"in.ppm", "/dev/full"}, "ppm2pic: cannot write /dev/full: No space left on device\n"}});
    // The third command names in.ppm as its own output, and the input has to come through it
    // unchanged.
    EXPECT_EQ(get("in.ppm"), netpbm_file("P6\n5 3\n255\n", raster));
}

// The read calls this process and the children it has waited for made, as
// Linux counts them; nothing where the system keeps no count.
std::optional<std::uint64_t> read_calls_so_far()
{
    std::ifstream counts("/proc/self/io");
    std::string field;
    std::uint64_t value = 0;
    // Each line of the file is a name with its colon, white space and a number, so the colon is
    // part of the field compared below. If the file cannot be opened, the first extraction fails
    // and the loop never runs.
    while (counts >> field >> value) {
        if (field == "syscr:") return value;
    }
    return std::nullopt;
}

// A header comment of 10 MB: by name the header was read a byte a call (8.6 s),
// through a pipe through the stream's buffer. Counted in calls, not timed.
TEST_F(ppm_files, ppm2pic_reads_a_long_header_by_name_as_through_a_pipe)
{
    // The counts are dereferenced below without another check, so the test must not get past this
    // line on a system that has none.
    NEEDS(read_calls_so_far() ? "" : "the read counts of /proc/self/io (Linux)");
    const bytes ppm = concat(to_bytes("P6\n#" + std::string(10'000'000, 'c') + "\n5 3\n255\n"), raster);
    put("in.ppm", ppm);
    // The count takes in children only after they have been waited for, so it is read again only
    // when run has returned. The difference also includes the few reads this process makes itself,
    // for the count and for checking out.pic.
    const std::uint64_t before_name = *read_calls_so_far();
    expect_run(run(ppm2pic, {"in.ppm", "out.pic"}), "", picture);
    const std::uint64_t by_name = *read_calls_so_far() - before_name;
    // Removed so that the second run has to make its own picture.
    std::filesystem::remove(path("out.pic"));
    const std::uint64_t before_pipe = *read_calls_so_far();
    // The shell and cat have reads of their own in this count, so it is a generous yardstick for
    // the run by name.
    expect_run(run("/bin/sh", {"-c", "cat in.ppm | \"$0\" > out.pic", ppm2pic}), "", picture);
    const std::uint64_t through_a_pipe = *read_calls_so_far() - before_pipe;
    // A buffer of a few KiB reads 10 MB in a few thousand calls.
    EXPECT_LT(by_name, 20000u);
    // The limit above catches a read per byte, which would take over 10 million calls. This one
    // ties the two ways of reading together: if the pipe took 2500 calls, the run by name may take
    // up to 5099. The 100 leaves room for calls that do not depend on the file's length.
    EXPECT_LT(by_name, 2 * through_a_pipe + 100);
}

// netpbm, where installed, reads what pic2ppm writes and writes what ppm2pic reads.
TEST_F(ppm_files, agrees_with_netpbm)
{
    NEEDS_TOOL("pnmtopnm", "netpbm");
    NEEDS_TOOL("pgmramp", "netpbm");
    put("a.pic", picture);
    ASSERT_EQ(run(pic2ppm, {"a.pic", "a.ppm"}).exit_status, 0);
    // pnmtopnm reads the file and writes it out again in the same format, so equal bytes mean that
    // netpbm accepts the file and would lay out its header the same way.
    const program_result netpbm = run("pnmtopnm", {"a.ppm"});
    ASSERT_EQ(netpbm.exit_status, 0);
    EXPECT_EQ(to_bytes(netpbm.out), get("a.ppm"));
    // A ramp from left to right, 7 wide and 2 high: each row starts at 0 and ends at 255.
    const program_result ramp_pgm = run("pgmramp", {"-lr", "7", "2"});
    ASSERT_EQ(ramp_pgm.exit_status, 0);
    put("ramp.pgm", to_bytes(ramp_pgm.out));
    ASSERT_EQ(run(ppm2pic, {"ramp.pgm", "ramp.pic"}).exit_status, 0);
    const bytes ramp = get("ramp.pic");
    // Checked with ASSERT because the lines below index into the picture. One byte per pixel makes
    // 7 x 2 = 14 after the header, so a PGM has become a mask picture.
    ASSERT_EQ(ramp.size(), 4u + 14u);
    EXPECT_EQ(first_bytes(ramp, 4), pic_header_bytes(7, 2));
    EXPECT_EQ(ramp[4], 0);
    // The first row takes up bytes 4 to 10, so this is its last pixel.
    EXPECT_EQ(ramp[10], 255);
}

}  // namespace
