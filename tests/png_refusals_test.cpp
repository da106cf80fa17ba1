// png2pic's refusals, end to end: inputs that are no PNG file, a damaged or
// oversized header, mistaken options and names, and outputs that would clobber
// an input. Each is one line and status 1, and no input changes. (Damaged and
// cut pixels: png_damage_test.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/address_limit.h"
#include "tests/support/png_files.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

const std::string usage = "usage: png2pic [--alpha-mask mask.pic | --as-mask] [in.png|-] [out.pic|-]\n";

// A small RGB file, three rows.
const bytes rgb_png = rgb_png_of(make_picture(6, 3, 4));

bytes with_text_chunk_crc_damaged()
{
    bytes file = rgb_png;
    // A tEXt chunk before the pixels; its CRC is then spoilt.
    const std::size_t idat = chunk_offset(file, "IDAT");
    const bytes text{0, 0, 0, 5, 't', 'E', 'X', 't', 'a', 0, 'b', 'c', 'd', 0, 0, 0, 0};
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(idat), text.begin(), text.end());
    return file;
}

// A chunk (length, type, data and a right CRC) put between the signature and
// the header chunk.
bytes with_chunk_before_the_header(const char* type, const bytes& data)
{
    bytes file = rgb_png;
    bytes chunk{0, 0, 0, static_cast<std::uint8_t>(data.size())};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    chunk.insert(chunk.end(), {0, 0, 0, 0});
    file.insert(file.begin() + 8, chunk.begin(), chunk.end());
    fix_crc(file, 8);
    return file;
}

struct refusal {
    std::string title;
    bytes input;
    std::vector<std::string> args;
    std::string err;
    bool after_usage = false;  // the usage line comes first
};

void PrintTo(const refusal& r, std::ostream* os)
{
    *os << r.title;
}

class png2pic_refusals : public temp_folder_test, public ::testing::WithParamInterface<refusal> {};

TEST_P(png2pic_refusals, one_line_status_1_and_no_out_picture)
{
    const refusal& r = GetParam();
    put("in.png", r.input);
    expect_run(run(png2pic, r.args), (r.after_usage ? usage : "") + "png2pic: " + r.err + "\n", std::nullopt);
    EXPECT_FALSE(exists("mask.pic"));
    EXPECT_EQ(get("in.png"), r.input);
}

const std::vector<std::string> plain{"in.png", "out.pic"};
const std::vector<std::string> with_mask{"--alpha-mask", "mask.pic", "in.png", "out.pic"};

INSTANTIATE_TEST_SUITE_P(
    cases, png2pic_refusals,
    ::testing::Values(
        refusal{"empty", {}, plain, "in.png is not a PNG file"},
        refusal{"text", to_bytes("P6\n1 1\n255\nabc"), plain,
                "in.png is a netpbm file, not a PNG file (ppm2pic turns it into one)"},
        refusal{"signature_damaged", with_byte_flipped(rgb_png, 1), plain, "in.png is not a PNG file"},
        refusal{"jpeg", to_bytes("\xff\xd8\xff\xe0"), plain,
                "in.png is a JPEG file, not a PNG file (jpeg2pic turns it into one)"},
        refusal{"header_crc", with_byte_flipped(rgb_png, 20), plain, "in.png is corrupt: IHDR: CRC error"},
        refusal{"text_before_the_header", with_chunk_before_the_header("tEXt", {'a', 0, 'b'}), plain,
                "in.png is corrupt: the first chunk is not IHDR"},
        refusal{"gamma_before_the_header", with_chunk_before_the_header("gAMA", {0, 0, 0xB1, 0x8F}), plain,
                "in.png is corrupt: the first chunk is not IHDR"},
        refusal{"private_chunk_before_the_header", with_chunk_before_the_header("prVt", {1, 2}), with_mask,
                "in.png is corrupt: the first chunk is not IHDR"},
        refusal{"ancillary_chunk_crc", with_text_chunk_crc_damaged(), plain,
                "in.png is corrupt: tEXt: CRC error"},
        refusal{"width_above_65535", png_header_only(70000, 1, 1, PNG_COLOR_TYPE_GRAY, false), plain,
                "in.png: size 70000 x 1 is not supported: a PIC picture's sides are at most 65535"},
        refusal{"height_above_65535", png_header_only(2, 65536, 8, PNG_COLOR_TYPE_RGB, false), with_mask,
                "in.png: size 2 x 65536 is not supported: a PIC picture's sides are at most 65535"},
        refusal{"interlaced_above_the_bound", png_header_only(65535, 600, 16, PNG_COLOR_TYPE_RGB_ALPHA, true),
                plain,
                "in.png: interlaced PNG files of more than 256 MiB of pixels are not supported; this one has "
                "300 MiB"},
        // 3 bytes a pixel pass 4 GiB by 15134: in a 32-bit size_t, within the bound.
        refusal{"interlaced_past_4_gib", png_header_only(21846, 65535, 8, PNG_COLOR_TYPE_RGB, true), plain,
                "in.png: interlaced PNG files of more than 256 MiB of pixels are not supported; this one has "
                "4097 MiB"},
        refusal{"interlaced_just_above_the_bound_rounds_up",
                png_header_only(65535, 513, 16, PNG_COLOR_TYPE_RGB_ALPHA, true), plain,
                "in.png: interlaced PNG files of more than 256 MiB of pixels are not supported; this one has "
                "257 MiB"},
        // 256 MiB exactly is taken and read (into memory, out to /dev/null):
        // the file then holds no pixels.
        refusal{"interlaced_at_the_bound_is_read",
                png_header_only(32768, 1024, 16, PNG_COLOR_TYPE_RGB_ALPHA, true),
                {"in.png", "/dev/null"},
                "in.png is corrupt: Not enough image data"},
        refusal{"zero_width", png_header_only(0, 5, 8, PNG_COLOR_TYPE_RGB, false), plain,
                "in.png is corrupt: Invalid IHDR data"},
        refusal{"bad_bit_depth", png_header_only(3, 5, 3, PNG_COLOR_TYPE_GRAY, false), plain,
                "in.png is corrupt: Invalid IHDR data"},
        refusal{"colour_as_mask",
                rgb_png,
                {"--as-mask", "in.png", "out.pic"},
                "in.png: colour PNG files are not supported with --as-mask, which takes a gray one"},
        refusal{"both_mask_options",
                rgb_png,
                {"--as-mask", "--alpha-mask", "mask.pic", "in.png", "out.pic"},
                "--as-mask and --alpha-mask do not go together"},
        refusal{"no_such_input",
                rgb_png,
                {"none.png", "out.pic"},
                "cannot open none.png: No such file or directory"},
        refusal{"folder_as_input", rgb_png, {".", "out.pic"}, "cannot open .: Is a directory"},
        refusal{
            "out_is_the_input", rgb_png, {"in.png", "in.png"}, "out picture is the same file as the input"},
        refusal{"out_is_the_input_by_another_path",
                rgb_png,
                {"in.png", "./in.png"},
                "out picture is the same file as the input"},
        refusal{"mask_is_the_input",
                rgb_png,
                {"--alpha-mask", "in.png", "in.png", "out.pic"},
                "mask picture is the same file as the input"},
        refusal{"mask_is_the_out_picture",
                rgb_png,
                {"--alpha-mask", "./out.pic", "in.png", "out.pic"},
                "mask picture is the same file as the out picture"},
        refusal{"mask_and_picture_both_to_standard_output",
                rgb_png,
                {"--alpha-mask", "-", "in.png"},
                "out picture and mask picture cannot both go to standard output"},
        refusal{"out_folder_missing",
                rgb_png,
                {"in.png", "no/out.pic"},
                "cannot create no/out.pic: No such file or directory"},
        refusal{
            "unknown_option", rgb_png, {"--quality", "in.png", "out.pic"}, "unknown option --quality", true},
        refusal{"alpha_mask_without_a_name",
                rgb_png,
                {"--alpha-mask"},
                "option --alpha-mask needs a file name",
                true},
        refusal{"alpha_mask_with_an_empty_name",
                rgb_png,
                {"--alpha-mask=", "in.png", "out.pic"},
                "option --alpha-mask needs a file name",
                true},
        refusal{"alpha_mask_given_twice",
                rgb_png,
                {"--alpha-mask", "x.pic", "--alpha-mask", "mask.pic", "in.png", "out.pic"},
                "option --alpha-mask is given twice",
                true},
        refusal{"alpha_mask_given_twice_between_the_names",
                rgb_png,
                {"--alpha-mask=x.pic", "in.png", "--alpha-mask", "mask.pic", "out.pic"},
                "option --alpha-mask is given twice",
                true},
        refusal{"a_switch_with_a_value",
                rgb_png,
                {"--as-mask=yes", "in.png", "out.pic"},
                "option --as-mask takes no value",
                true},
        refusal{"an_option_after_the_names",
                rgb_png,
                {"in.png", "out.pic", "--version"},
                "unknown option --version",
                true},
        refusal{"three_names", rgb_png, {"in.png", "out.pic", "more.pic"}, "bad number of arguments", true}),
    [](const auto& info) { return info.param.title; });

// The mask can only be found unable to open once the out picture is: the out
// picture, written beside its name, is not made, and the run fails.
TEST_F(png2pic_refusals, a_mask_that_cannot_be_opened_fails_the_run)
{
    put("in.png", rgb_png);
    const program_result result = run(png2pic, {"--alpha-mask", "no/mask.pic", "in.png", "out.pic"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "png2pic: cannot create no/mask.pic: No such file or directory\n");
    EXPECT_FALSE(exists("out.pic"));
}

// An interlaced file is held whole: under an address-space limit 16 MiB past
// what a small file needs, the 48 MiB of a 4096 x 4096 one (its header is
// enough) are memory the system refuses, far below the 256 MiB bound. The run
// fails as any other does, and the out picture begun beside its name goes.
TEST_F(png2pic_refusals, memory_the_system_refuses_is_out_of_memory)
{
    if (const auto why = address_limit_unavailable()) GTEST_SKIP() << *why;
    put("in.png", rgb_png);
    put("large.png", png_header_only(4096, 4096, 8, PNG_COLOR_TYPE_RGB, true));
    const std::string folder = path("").string();
    const long least = least_address_limit(folder, png2pic, {"in.png", "out.pic"});
    ASSERT_NE(least, 0);
    std::filesystem::remove(path("out.pic"));
    const program_result result =
        run_with_address_limit(folder, least + 16 * 1024, png2pic, {"large.png", "out.pic"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "png2pic: out of memory\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"in.png", "large.png"}));
}

// A file of 21846 x 65535 in RGB with no pixels: its rows pass 4 GiB by less
// than a row, which counted in a 32-bit size_t would leave no whole row to
// decode, round and round without end. It fails at once, within a time limit.
TEST_F(png2pic_refusals, a_picture_past_4_gib_with_no_pixels_fails_at_once)
{
    put("in.png", png_header_only(21846, 65535, 8, PNG_COLOR_TYPE_RGB, false));
    const std::string command = "timeout 60 \"$0\" in.png out.pic 2>err.txt; echo $? > status.txt";
    ASSERT_EQ(run("/bin/sh", {"-c", command, png2pic}).exit_status, 0);
    const bytes err = get("err.txt"), status = get("status.txt");
    EXPECT_EQ(printed_lines(std::string(err.begin(), err.end()), "err.txt"),
              "png2pic: in.png is corrupt: Not enough image data\n");
    EXPECT_EQ(std::string(status.begin(), status.end()), "1\n");
    EXPECT_FALSE(exists("out.pic"));
}

}  // namespace
