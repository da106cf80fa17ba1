// jpeg2pic --at-least: the picture decoded at the reduction chosen comes out
// as djpeg -scale gives it, turned after with --auto-orient; a thumbnail
// made from it stays close to one made from the whole decoding.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/exif_blocks.h"
#include "tests/support/jpeg_files.h"
#include "tests/support/needs.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// Soft shapes with no symmetry, colour or gray.
bytes scene(std::uint32_t width, std::uint32_t height, int channels)
{
    // Every value lies between 38 and 237 (128 - 90, and 128 + 90 + 19), so the cast to a byte
    // never wraps. Each channel has its own two periods, so colours that changed places would
    // show.
    bytes samples;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                samples.push_back(static_cast<std::uint8_t>(
                    128 + 90 * std::sin(x / (11.0 + 4 * c)) * std::cos(y / (17.0 - 3 * c)) +
                    (x + 2 * y) % 20));
    return samples;
}

// The PIC header keeps each side as two bytes, low byte first: 67 is stored as 67, 0. The picture
// must hold at least the four header bytes.
std::uint32_t width_of(const bytes& picture)
{
    return picture[0] | picture[1] << 8;
}

std::uint32_t height_of(const bytes& picture)
{
    return picture[2] | picture[3] << 8;
}

// djpeg's PPM or PGM as a PIC picture (gray samples repeated three times).
bytes netpbm_as_pic(const std::string& file)
{
    // Four fields stand before the samples: the kind, width, height and largest value. The kind is
    // kept as the number of samples a pixel, 3 for P6 and 1 for the rest.
    std::size_t at = 0;
    std::vector<std::uint32_t> fields;
    while (fields.size() < 4) {
        while (std::isspace(static_cast<unsigned char>(file[at]))) ++at;
        const std::size_t end = file.find_first_of(" \t\r\n", at);
        const std::string field = file.substr(at, end - at);
        fields.push_back(fields.empty() ? (field == "P6" ? 3 : 1)
                                        : static_cast<std::uint32_t>(std::stoul(field)));
        // This stops on the white space rather than after it, so that after the fourth field
        // exactly one byte is left to pass.
        at = end;
    }
    bytes picture =
        pic_header_bytes(static_cast<std::uint16_t>(fields[1]), static_cast<std::uint16_t>(fields[2]));
    // Only one byte is skipped after the largest value, because a first sample of 10 or 32 would
    // look like white space too.
    for (std::size_t i = at + 1; i < file.size(); ++i)
        for (std::uint32_t copies = fields[0] == 3 ? 1 : 3; copies > 0; --copies)
            picture.push_back(static_cast<std::uint8_t>(file[i]));
    return picture;
}

// A quarter turn clockwise, as orientation 6 asks.
bytes turned_clockwise(const bytes& picture)
{
    const std::uint32_t width = width_of(picture);
    const std::uint32_t height = height_of(picture);
    // A quarter turn swaps the sides: 67 x 45 becomes 45 x 67.
    bytes turned = pic_header_bytes(static_cast<std::uint16_t>(height), static_cast<std::uint16_t>(width));
    // x and y count in the turned picture, whose row y is column y of the old one read from the
    // bottom up. For 67 x 45 the first pixel comes from row 44, column 0, at byte 4 + 44 * 67 * 3
    // = 8848.
    for (std::uint32_t y = 0; y < width; ++y)
        for (std::uint32_t x = 0; x < height; ++x)
            for (std::size_t c = 0; c < 3; ++c)
                turned.push_back(picture[4 + ((std::size_t{height} - 1 - x) * width + y) * 3 + c]);
    return turned;
}

// The title also becomes the end of the test's name, so it must be unique and made of letters,
// digits and underscores.
struct at_least_case {
    std::string title;
    jpeg_kind kind;
    // The word given to --at-least; a side left out sets no condition.
    std::string size;
    // The n of 1/n that the program must pick by itself; djpeg is told it outright.
    std::uint32_t reduction;
};

// GoogleTest finds this by the type of its argument and prints the title of a failing case instead
// of its raw bytes.
void PrintTo(const at_least_case& c, std::ostream* os)
{
    *os << c.title;
}

class at_least : public temp_folder_test, public ::testing::WithParamInterface<at_least_case> {};

// Neither side is a multiple of 8, 4 or 2, so every reduction has to round up.
constexpr std::uint32_t stored_width = 67;
constexpr std::uint32_t stored_height = 45;

// A reduction may be used only if both its sides reach the size asked for. For 10x, 1/8 gives 9
// columns, one too few, so 1/4 with 17 is right; for 9x7 the width would do at 1/8 but the 6 rows
// would not.
TEST_P(at_least, decodes_at_the_largest_reduction_that_keeps_the_size)
{
    NEEDS_TOOL("djpeg", "libjpeg-turbo-progs");
    const at_least_case& c = GetParam();
    const int channels = c.kind == jpeg_kind::gray ? 1 : 3;
    const bytes file =
        encode_jpeg(c.kind, stored_width, stored_height, scene(stored_width, stored_height, channels));
    put("in.jpg", file);
    const program_result djpeg = run("djpeg", {"-scale", "1/" + std::to_string(c.reduction), "in.jpg"});
    ASSERT_EQ(djpeg.exit_status, 0);
    const bytes expected = netpbm_as_pic(djpeg.out);
    // Checks the reference before it is trusted as one: (67 + 8 - 1) / 8 = 9 rounds up where plain
    // division gives 8.
    EXPECT_EQ(width_of(expected), (stored_width + c.reduction - 1) / c.reduction);
    EXPECT_EQ(height_of(expected), (stored_height + c.reduction - 1) / c.reduction);
    expect_run(run(jpeg2pic, {"--at-least", c.size, "in.jpg", "out.pic"}), "", expected);
    EXPECT_EQ(get("in.jpg"), file);
}

// 67 x 45 is 34 x 23 at 1/2, 17 x 12 at 1/4 and 9 x 6 at 1/8.
INSTANTIATE_TEST_SUITE_P(
    sizes, at_least,
    ::testing::Values(at_least_case{"eighth_by_width", jpeg_kind::baseline, "9x", 8},
                      at_least_case{"quarter_past_an_eighth", jpeg_kind::baseline, "10x", 4},
                      at_least_case{"quarter_by_height_rounded_up", jpeg_kind::baseline, "x12", 4},
                      at_least_case{"half", jpeg_kind::baseline, "x13", 2},
                      at_least_case{"both_sides_the_larger_rules", jpeg_kind::baseline, "9x7", 4},
                      at_least_case{"whole_when_larger_than_the_picture", jpeg_kind::baseline, "68x", 1},
                      at_least_case{"progressive", jpeg_kind::progressive, "17x12", 4},
                      at_least_case{"scan_per_colour", jpeg_kind::scan_per_colour, "30x", 2},
                      at_least_case{"gray", jpeg_kind::gray, "x6", 8}),
    [](const auto& info) { return info.param.title; });

class at_least_runs : public temp_folder_test {};

// Stored 67 x 45 and marked to be turned a quarter clockwise: shown 45 x 67,
// so 6 x 9 at 1/8 keeps 6 x 9, where the stored picture would need 1/4.
TEST_F(at_least_runs, the_turn_comes_before_the_sizes_are_compared)
{
    NEEDS_TOOL("djpeg", "libjpeg-turbo-progs");
    const bytes stored =
        encode_jpeg(jpeg_kind::baseline, stored_width, stored_height, scene(stored_width, stored_height, 3));
    put("in.jpg", with_app1(stored, exif_block(6)));
    // djpeg leaves the orientation alone, so this gives the picture as stored and the caller turns
    // it where needed.
    const auto reduced = [&](std::uint32_t reduction) {
        const program_result djpeg = run("djpeg", {"-scale", "1/" + std::to_string(reduction), "in.jpg"});
        // Not ASSERT_EQ, which returns without a value and so cannot stand in a lambda that
        // returns one.
        EXPECT_EQ(djpeg.exit_status, 0);
        return netpbm_as_pic(djpeg.out);
    };
    expect_run(run(jpeg2pic, {"--auto-orient", "--at-least", "6x9", "in.jpg", "out.pic"}), "",
               turned_clockwise(reduced(8)));
    // Without the turn, 1/8 is 9 x 6 and its 6 rows miss the 9 asked for, so 1/4 is used.
    expect_run(run(jpeg2pic, {"--at-least", "6x9", "in.jpg", "out.pic"}), "", reduced(4));
    // The width asked for is that of the turned picture: 45 gives 6 at 1/8 and 12 at 1/4. This run
    // also covers the form with an equals sign, and the two options in the other order.
    expect_run(run(jpeg2pic, {"--at-least=9x", "--auto-orient", "in.jpg", "out.pic"}), "",
               turned_clockwise(reduced(4)));
}

double psnr(const bytes& a, const bytes& b)
{
    EXPECT_EQ(a.size(), b.size());
    double sum = 0;
    // Starts at 4 to leave the header out of the error, and stops at the shorter picture if the
    // sizes differ.
    for (std::size_t i = 4; i < a.size() && i < b.size(); ++i) sum += (a[i] - b[i]) * double(a[i] - b[i]);
    // Equal pictures make the sum 0 and the result infinite, which passes any lower bound.
    return 10 * std::log10(255.0 * 255.0 / (sum / double(a.size() - 4)));
}

// The thumbnail of the usage line against the one made from the whole
// picture, both scaled to 160 x 120 by picscale: at least 35 dB.
TEST_F(at_least_runs, a_thumbnail_from_the_reduction_is_close_to_one_from_the_whole)
{
    // 1280 x 960 at 1/8 is exactly 160 x 120, the smallest decoding that still satisfies 160x.
    const bytes file = encode_jpeg(jpeg_kind::baseline, 1280, 960, scene(1280, 960, 3));
    put("photo.jpg", file);
    // The shell gets both program paths as $0 and $1, so they need no quoting of their own, while
    // decode is pasted in bare to be split into words. The status is that of picscale, the last in
    // the pipe.
    const auto thumbnail = [&](const std::string& decode) {
        const program_result result =
            run("/bin/sh",
                {"-c", "\"$0\" " + decode + " photo.jpg | \"$1\" 160x120 - thumb.pic", jpeg2pic, picscale});
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return get("thumb.pic");
    };
    const bytes reduced = thumbnail("--at-least 160x");
    const bytes whole = thumbnail("");
    ASSERT_EQ(first_bytes(reduced, 4), pic_header_bytes(160, 120));
    // 35 dB is a mean squared error of about 20.6, or some 4.5 levels out of 255.
    EXPECT_GE(psnr(reduced, whole), 35.0);
    // Were the option ignored, both thumbnails would be equal and pass the bound above.
    EXPECT_NE(reduced, whole) << "the reduction is its own decoding";
}

TEST_F(at_least_runs, sizes_it_refuses)
{
    put("in.jpg", encode_jpeg(jpeg_kind::baseline, 16, 16, scene(16, 16, 3)));
    const std::string usage = "usage: jpeg2pic [--auto-orient] [--at-least WxH] [in.jpg|-] [out.pic|-]\n";
    // In turn: no side at all, no x, a side of zero, one past 65535, a sign, something after the
    // second side, and a percentage.
    for (const char* size : {"x", "320", "0x5", "65536x", "-5x", "5x5x", "50%"}) {
        const program_result result = run(jpeg2pic, {"--at-least", size, "in.jpg", "out.pic"});
        EXPECT_EQ(result.exit_status, 1) << size;
        EXPECT_EQ(result.err, usage + "jpeg2pic: --at-least takes WxH, Wx or xH, each side 1 to 65535\n")
            << size;
    }
    // The two spellings count as the same option.
    EXPECT_EQ(run(jpeg2pic, {"--at-least", "5x", "in.jpg", "--at-least=6x"}).err,
              usage + "jpeg2pic: option --at-least is given twice\n");
    EXPECT_EQ(run(jpeg2pic, {"in.jpg", "out.pic", "--at-least"}).err,
              usage + "jpeg2pic: option --at-least needs a size\n");
    EXPECT_FALSE(exists("out.pic"));
}

}  // namespace
