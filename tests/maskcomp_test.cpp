/*
 * Runs maskcomp as a whole program on small PIC files and checks its exit status, its messages and
 * the out picture. The table cases pass through one chain: refused, failure and composites fill in
 * what their kind of case shares and hand over to composite, and the parameterised test runs each
 * result. Expected pixels are worked out here by composited, not stored. The fixture tests after
 * the table cover what needs links, a device or an out picture that is also an input.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_cases.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// The second line already has the program's prefix, so this text is passed as it stands and not
// through error().
const std::string usage =
    "usage: maskcomp {picture} {background} {mask} {picture}\n"
    "maskcomp: bad number of arguments\n";

// Works out the expected blend: mask 255 gives the background, 0 the picture. With mask 128,
// picture 200 and background 0 it is 127 * 200 / 255 = 25400 / 255, cut to 99. The three must
// agree in size, as only the picture's length bounds the loop.
bytes composited(const bytes& picture, const bytes& background, const bytes& mask)
{
    // The out picture takes its four header bytes, width and height, from the picture.
    bytes out(picture.begin(), picture.begin() + 4);
    for (std::size_t i = 4; i < picture.size(); ++i) {
        // The mask has one byte a pixel against the picture's three, both after a four-byte
        // header: offsets 4, 5 and 6 share mask byte 4, and offset 7 moves on to byte 5.
        const int m = mask[4 + (i - 4) / 3];
        // The weights add up to 255, so the sum is at most 255 * 255 and the quotient fits a byte.
        // The division drops the fraction and does not round.
        out.push_back(static_cast<std::uint8_t>((m * background[i] + (255 - m) * picture[i]) / 255));
    }
    return out;
}

bytes solid_mask(std::uint16_t width, std::uint16_t height, std::uint8_t value)
{
    // Widening the width first makes the product a size_t, where two 16-bit values would multiply
    // as int. The parentheses matter too: they ask for that many copies of value, where braces
    // would ask for a list.
    return concat(pic_header_bytes(width, height), bytes(std::size_t{width} * height, value));
}

// At 70 by 3 a colour row is 210 bytes, a colour file 634 and the mask file 214; the lengths in
// the truncation cases are built from these.
const bytes top = make_picture(70, 3, 1);
const bytes back = make_picture(70, 3, 2);
const bytes mask = make_mask(70, 3, 3);
const bytes empty{};

// maskcomp with p.pic, b.pic and m.pic holding these pictures.
file_case composite(std::string title, const bytes& picture, const bytes& background,
                    const bytes& mask_picture, std::vector<std::string> args, std::string err,
                    std::optional<bytes> out)
{
    return {.title = std::move(title),
            .args = std::move(args),
            .inputs = {{"p.pic", picture}, {"b.pic", background}, {"m.pic", mask_picture}},
            .err = std::move(err),
            .out = std::move(out)};
}

// The order is picture, background, mask, out; messages call the first two picture 1 and picture
// 2.
const std::vector<std::string> usual{"p.pic", "b.pic", "m.pic", "out.pic"};

std::string error(const std::string& message)
{
    return "maskcomp: " + message + "\n";
}

// maskcomp on the usual pictures, refused before any out picture is made.
file_case refused(std::string title, std::vector<std::string> args, std::string err)
{
    return composite(std::move(title), top, back, mask, std::move(args), std::move(err), std::nullopt);
}

// Header faults leave out empty, as no out picture is expected. A truncated input still leaves the
// rows finished before it, so those cases pass what remains: a mask cut to 70 + 69 bytes has one
// whole row, which gives the header and 210 bytes.
file_case failure(std::string title, const bytes& picture, const bytes& background, const bytes& mask_picture,
                  const std::string& message, std::optional<bytes> out = std::nullopt)
{
    return composite(std::move(title), picture, background, mask_picture, usual, error(message),
                     std::move(out));
}

// A run on the usual names that succeeds.
file_case composites(std::string title, const bytes& picture, const bytes& background,
                     const bytes& mask_picture, bytes out)
{
    return composite(std::move(title), picture, background, mask_picture, usual, "", std::move(out));
}

class maskcomp_run : public file_case_test {};

TEST_P(maskcomp_run, exit_status_messages_and_out_picture)
{
    run_case(maskcomp);
}

// Cases with two faults pin the order of the checks: the background's height is compared before
// the mask's and before the colour check. The colour check goes by file length: 210 mask pixels
// and 420 stray bytes are as long as a colour picture and are refused, while one stray byte is let
// through. Without pixels both kinds are four bytes long, and the mask is taken. Titles become
// test names, so they must be unique and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    cases, maskcomp_run,
    ::testing::Values(
        refused("no_arguments", {}, usage), refused("three_arguments", {"p.pic", "b.pic", "m.pic"}, usage),
        refused("five_arguments", {"p.pic", "b.pic", "m.pic", "out.pic", "x"}, usage),
        refused("missing_picture", {"none", "b.pic", "m.pic", "out.pic"}, error("unable to open picture 1")),
        refused("missing_background", {"p.pic", "none", "m.pic", "out.pic"},
                error("unable to open picture 2")),
        refused("missing_mask", {"p.pic", "b.pic", "none", "out.pic"}, error("unable to open mask picture")),
        refused("mask_is_a_folder", {"p.pic", "b.pic", ".", "out.pic"}, error("unable to open mask picture")),
        refused("out_folder_missing", {"p.pic", "b.pic", "m.pic", "no/out.pic"},
                error("unable to open out picture")),
        failure("empty_picture", empty, back, mask, "too many colums"),
        failure("two_byte_picture", bytes{0x10, 0x00}, back, mask, "too many lines"),
        failure("width_2049", make_picture(2049, 1, 1), back, mask, "too many colums"),
        failure("height_2049", make_picture(1, 2049, 1), back, mask, "too many lines"),
        failure("background_width", top, make_picture(69, 3, 2), mask, "different width pictures"),
        failure("background_height_before_mask", top, make_picture(70, 4, 2), make_mask(70, 5, 3),
                "different height pictures"),
        failure("empty_background", top, empty, mask, "different width pictures"),
        failure("mask_width", top, back, make_mask(71, 3, 3), "different width pictures and mask"),
        failure("mask_height", top, back, make_mask(70, 2, 3), "different height pictures and mask"),
        failure("colour_picture_as_mask", top, back, top, "mask picture is a colour picture"),
        failure("mask_with_twice_its_pixels_in_stray_bytes", top, back, concat(mask, bytes(2 * 70 * 3, 7)),
                "mask picture is a colour picture"),
        failure("colour_mask_after_the_header_checks", top, make_picture(70, 4, 2), top,
                "different height pictures"),
        composites("mask_with_one_stray_byte_is_taken", top, back, concat(mask, bytes{9}),
                   composited(top, back, mask)),
        composites("colour_sized_mask_of_no_pixels_is_taken", pic_header_bytes(0, 5), pic_header_bytes(0, 5),
                   pic_header_bytes(0, 5), pic_header_bytes(0, 5)),
        composites("soft_mask", top, back, mask, composited(top, back, mask)),
        composites("worked_examples", concat(pic_header_bytes(2, 1), {200, 200, 200, 255, 255, 255}),
                   concat(pic_header_bytes(2, 1), {0, 0, 0, 255, 255, 255}),
                   concat(pic_header_bytes(2, 1), {128, 1}),
                   concat(pic_header_bytes(2, 1), {99, 99, 99, 255, 255, 255})),
        composites("mask_all_0_gives_the_picture", top, back, solid_mask(70, 3, 0), top),
        composites("mask_all_255_gives_the_background", top, back, solid_mask(70, 3, 255),
                   concat(pic_header_bytes(70, 3), bytes(back.begin() + 4, back.end()))),
        composites("width_0", pic_header_bytes(0, 2048), pic_header_bytes(0, 2048), pic_header_bytes(0, 2048),
                   pic_header_bytes(0, 2048)),
        composites("width_2048", make_picture(2048, 2, 1), make_picture(2048, 2, 2), make_mask(2048, 2, 3),
                   composited(make_picture(2048, 2, 1), make_picture(2048, 2, 2), make_mask(2048, 2, 3))),
        failure("picture_truncated", first_bytes(top, top.size() - 1), back, mask, "picture 1 is truncated",
                first_bytes(composited(top, back, mask), 4 + 2 * 210)),
        failure("background_truncated", top, first_bytes(back, 4 + 100), mask, "picture 2 is truncated",
                pic_header_bytes(70, 3)),
        failure("mask_truncated_after_many_blocks", make_picture(1000, 300, 1), make_picture(1000, 300, 2),
                first_bytes(make_mask(1000, 300, 3), 4 + 1000 * 250 + 999), "mask picture is truncated",
                first_bytes(composited(make_picture(1000, 300, 1), make_picture(1000, 300, 2),
                                       make_mask(1000, 300, 3)),
                            4 + 3000 * 250)),
        failure("mask_truncated", top, back, first_bytes(mask, 4 + 70 + 69), "mask picture is truncated",
                first_bytes(composited(top, back, mask), 4 + 210))),
    [](const auto& info) { return info.param.title; });

// Writes the three usual inputs anew before each test, so a test may replace one of them.
class maskcomp_files : public temp_folder_test {
   protected:
    void SetUp() override
    {
        temp_folder_test::SetUp();
        put("p.pic", top);
        put("b.pic", back);
        put("m.pic", mask);
    }
};

// Comparing names as text would catch only p.pic and m.pic here; the ./ spelling, the hard link
// and the symbolic link need the files themselves compared.
TEST_F(maskcomp_files, refuses_an_input_as_out_picture)
{
    std::filesystem::create_hard_link(path("b.pic"), path("hard.pic"));
    // A relative target is resolved from the link's own folder, so this reaches m.pic wherever the
    // test is run from.
    std::filesystem::create_symlink("m.pic", path("soft.pic"));
    const std::vector<std::pair<std::string, std::string>> cases{{"p.pic", "picture 1"},
                                                                 {"./b.pic", "picture 2"},
                                                                 {"m.pic", "mask picture"},
                                                                 {"hard.pic", "picture 2"},
                                                                 {"soft.pic", "mask picture"}};
    for (const auto& [out, name] : cases) {
        const program_result result = run(maskcomp, {"p.pic", "b.pic", "m.pic", out});
        EXPECT_EQ(result.exit_status, 1) << out;
        EXPECT_EQ(result.err, error("out picture is the same file as " + name)) << out;
    }
    // Opening an input for writing could empty it, so the refusal must come before that and leave
    // the bytes as they were.
    EXPECT_EQ(get("p.pic"), top);
    EXPECT_EQ(get("b.pic"), back);
    EXPECT_EQ(get("m.pic"), mask);
}

// Both faults are present: the background is 4 high against 3, and the out picture is p.pic. Only
// the height message may appear.
TEST_F(maskcomp_files, header_failures_come_before_the_same_file_check)
{
    put("b.pic", make_picture(70, 4, 2));
    const program_result result = run(maskcomp, {"p.pic", "b.pic", "m.pic", "p.pic"});
    EXPECT_EQ(result.err, error("different height pictures"));
    EXPECT_EQ(get("p.pic"), top);
}

TEST_F(maskcomp_files, reports_a_full_disk)
{
    // This device opens like a file but fails each write for lack of space, so the run gets past
    // opening and has to report the write.
    std::filesystem::create_symlink("/dev/full", path("full.pic"));
    const program_result result = run(maskcomp, {"p.pic", "b.pic", "m.pic", "full.pic"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, error("unable to write out picture"));
}

}  // namespace
