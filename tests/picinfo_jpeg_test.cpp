// picinfo on JPEG files made by the test through libjpeg: baseline,
// progressive, gray, CMYK, a scan for each colour, arithmetic-coded sequential
// and progressive, each without an EXIF block and with one of every
// orientation, as lines and as JSON; files made by cjpeg and jpegtran; and a
// file cut before its frame header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/exif_blocks.h"
#include "tests/support/jpeg_files.h"
#include "tests/support/needs.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// Builds JPEG files, runs picinfo on them and compares the printed text word for word. A table
// pairs an encoder kind with the coding picinfo should name; its entries become flat 37 x 22
// images, to which an EXIF block can be added. Tests also pick entries by index, so the order of
// the table matters. Those that need python3, cjpeg or jpegtran ask for them first.
struct jpeg_case {
    jpeg_kind kind;
    int components;
    std::string coding;  // as the line says it
};

// Entries 0, 2 and 7 are used by index further down, so a new kind belongs at the end. A file with
// a scan for each colour is still called baseline.
const std::vector<jpeg_case> cases{
    {jpeg_kind::baseline, 3, "baseline"},
    {jpeg_kind::progressive, 3, "progressive"},
    {jpeg_kind::gray, 1, "baseline"},
    {jpeg_kind::cmyk, 4, "baseline"},
    {jpeg_kind::scan_per_colour, 3, "baseline"},
    {jpeg_kind::arithmetic, 3, "sequential, arithmetic-coded"},
    {jpeg_kind::arithmetic_gray, 1, "sequential, arithmetic-coded"},
    {jpeg_kind::arithmetic_progressive, 3, "progressive, arithmetic-coded"},
};

// Neither side is a multiple of 8, so a size rounded up to whole JPEG blocks would show, and
// unequal sides reveal a swap. The samples are all 90: 37 * 22 * 3 = 2442 of them for three
// components.
bytes file_of(const jpeg_case& c)
{
    return encode_jpeg(c.kind, 37, 22,
                       bytes(std::size_t{37} * 22 * static_cast<std::size_t>(c.components), 90));
}

std::string components_of(int count)
{
    return std::to_string(count) + (count == 1 ? " component, " : " components, ");
}

class picinfo_on_jpeg : public temp_folder_test {};

TEST_F(picinfo_on_jpeg, every_kind_with_and_without_an_exif_orientation)
{
    for (const jpeg_case& c : cases) {
        SCOPED_TRACE(c.coding + ", " + std::to_string(c.components));
        const bytes plain = file_of(c);
        put("plain.jpg", plain);
        const program_result result = run(picinfo, {"plain.jpg"});
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.out, "plain.jpg: a JPEG file, not a PIC picture: 37 x 22, " +
                                  components_of(c.components) + c.coding + ", 8-bit, no EXIF orientation\n");
        for (std::uint16_t orientation = 1; orientation <= 8; ++orientation) {
            put("turned.jpg", with_app1(plain, exif_block(orientation, orientation > 4)));
            // Orientation 1 is upright and adds nothing to the line. 2 to 4 keep the sides, so 3
            // says 37 x 22; 5 to 8 swap them, so 6 says 22 x 37.
            const std::string turned = orientation == 1   ? ""
                                       : orientation >= 5 ? ", turned 22 x 37"
                                                          : ", turned 37 x 22";
            EXPECT_EQ(run(picinfo, {"turned.jpg"}).out,
                      "turned.jpg: a JPEG file, not a PIC picture: 37 x 22, " + components_of(c.components) +
                          c.coding + ", 8-bit, EXIF orientation " + std::to_string(orientation) + turned +
                          "\n");
        }
    }
}

TEST_F(picinfo_on_jpeg, the_same_in_json)
{
    NEEDS_TOOL("python3", "python3");
    put("a.jpg", with_app1(file_of(cases[7]), exif_block(6)));
    put("b.jpg", file_of(cases[2]));
    put("out.json", to_bytes(run(picinfo, {"--json", "a.jpg", "b.jpg"}).out));
    // Indexing by name makes python stop on a member that is missing, while one that is null
    // prints as None.
    const program_result fields = run(
        "python3", {"-c",
                    "import json,sys\n"
                    "for o in json.load(open(sys.argv[1])):\n"
                    "  print(o['width'], o['height'], o['channels'], o['bit_depth'], o['coding'],\n"
                    "        o['arithmetic'], o['orientation'], o['oriented_width'], o['oriented_height'],\n"
                    "        o['header'], o['colour_type'], o['interlaced'])",
                    "out.json"});
    // Orientation 6 swaps the sides to 22 x 37. With no orientation the oriented size is the
    // stored one, not null.
    EXPECT_EQ(fields.out,
              "37 22 3 8 progressive True 6 22 37 complete None None\n"
              "37 22 1 8 baseline False None 37 22 complete None None\n");
}

// The files the common tools make: cjpeg's arithmetic coding, jpegtran's
// progressive form of it, and jpegtran keeping the EXIF block.
TEST_F(picinfo_on_jpeg, files_made_by_cjpeg_and_jpegtran)
{
    NEEDS_TOOL("cjpeg", "libjpeg-turbo-progs");
    NEEDS_TOOL("jpegtran", "libjpeg-turbo-progs");
    put("in.ppm", concat(to_bytes("P6\n40 30\n255\n"), bytes(40 * 30 * 3, 200)));
    put("exif.jpg", with_app1(file_of(cases[0]), exif_block(8)));
    // ASSERT ends the test here on failure, as the jpegtran run below reads the file that cjpeg
    // makes.
    ASSERT_EQ(run("cjpeg", {"-arithmetic", "-outfile", "arithmetic.jpg", "in.ppm"}).exit_status, 0);
    ASSERT_EQ(
        run("jpegtran", {"-arithmetic", "-progressive", "-outfile", "progressive.jpg", "arithmetic.jpg"})
            .exit_status,
        0);
    // Without -copy all, jpegtran would drop the EXIF block and the orientation with it.
    ASSERT_EQ(
        run("jpegtran", {"-copy", "all", "-progressive", "-outfile", "kept.jpg", "exif.jpg"}).exit_status, 0);
    EXPECT_EQ(run(picinfo, {"arithmetic.jpg", "progressive.jpg", "kept.jpg"}).out,
              "arithmetic.jpg: a JPEG file, not a PIC picture: 40 x 30, 3 components, sequential, "
              "arithmetic-coded, 8-bit, no EXIF orientation\n"
              "progressive.jpg: a JPEG file, not a PIC picture: 40 x 30, 3 components, progressive, "
              "arithmetic-coded, 8-bit, no EXIF orientation\n"
              "kept.jpg: a JPEG file, not a PIC picture: 37 x 22, 3 components, progressive, 8-bit, EXIF "
              "orientation 8, turned 22 x 37\n");
}

TEST_F(picinfo_on_jpeg, a_file_cut_before_its_frame_header)
{
    const bytes whole = with_app1(file_of(cases[0]), exif_block(6));
    // 0xC0 marks a baseline frame header, so this needs entry 0; a progressive file has another
    // marker there. The expected line gives no size, since the header that holds it is incomplete.
    put("cut.jpg", first_bytes(whole, jpeg_marker_offset(whole, 0xC0) + 5));
    const program_result result = run(picinfo, {"cut.jpg"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(
        result.out,
        "cut.jpg: a JPEG file, not a PIC picture: its header is cut short (the file ends before the frame "
        "header)\n");
}

}  // namespace
