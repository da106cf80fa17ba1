// What pic2ppm, pic2png and pic2jpeg say of a stored file they would refuse anyway:
// another format's file is named with the program that takes it, a mask
// picture is not a colour picture (and the other way round), and a short file
// says what it holds. Every four bytes are a valid PIC header, so nothing is
// refused on a signature alone; through a pipe the size is unknown until it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/programs.h"
#include "tests/support/target.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

struct kind_case {
    const char* title;
    bytes file;
    std::vector<std::string> options;  // before the names
    std::string said;                  // after "<program>: in.pic "
};

void PrintTo(const kind_case& c, std::ostream* os)
{
    *os << c.title;
}

bytes with_tail(const std::string& start)
{
    return concat(to_bytes(start), bytes(40, 0x11));
}

const bytes colour = make_picture(5, 3, 2);
const bytes mask = make_mask(5, 3, 2);

const std::vector<kind_case> kind_cases{
    {"png",
     with_tail("\x89PNG\r\n\x1a\n"),
     {},
     "is a PNG file, not a PIC picture (png2pic turns it into one)"},
    {"jpeg",
     with_tail("\xff\xd8\xff\xe0"),
     {},
     "is a JPEG file, not a PIC picture (jpeg2pic turns it into one)"},
    {"gif", with_tail("GIF89a"), {}, "is a GIF file, not a PIC picture"},
    {"bmp", with_tail(std::string("BM\x36\x00\x0c\x00", 6)), {}, "is a BMP file, not a PIC picture"},
    {"tiff", with_tail(std::string("II*\0", 4)), {}, "is a TIFF file, not a PIC picture"},
    {"ppm",
     with_tail("P6\n5 3\n255\n"),
     {},
     "is a netpbm file, not a PIC picture (ppm2pic turns it into one)"},
    {"pgm_with_mask",
     with_tail("P5\n5 3\n255\n"),
     {"--mask"},
     "is a netpbm file, not a PIC picture (ppm2pic turns it into one)"},
    // The plain and raw bitmaps are netpbm files too, which ppm2pic names.
    {"plain_pbm",
     with_tail("P1\n5 3\n"),
     {},
     "is a netpbm file, not a PIC picture (ppm2pic turns it into one)"},
    {"raw_pbm_with_mask",
     with_tail("P4 5 3 "),
     {"--mask"},
     "is a netpbm file, not a PIC picture (ppm2pic turns it into one)"},
    {"alchemy_raw",
     with_tail("mhwanh"),
     {},
     "is an Alchemy RAW file, not a PIC picture (raw2pic turns it into one)"},
    {"webp", with_tail(std::string("RIFF\x24\0\0\0WEBPVP8 ", 16)), {}, "is a WebP file, not a PIC picture"},
    {"mask_as_colour", mask, {}, "holds a mask picture of 5 x 3, not a colour picture: give --mask"},
    {"colour_as_mask",
     colour,
     {"--mask"},
     "holds a colour picture of 5 x 3, not a mask picture: leave out --mask"},
    {"cut_colour",
     first_bytes(colour, 30),
     {},
     "is truncated: it holds 30 bytes, a picture of 5 x 3 needs 49"},
    {"cut_mask",
     first_bytes(mask, 12),
     {"--mask"},
     "is truncated: it holds 12 bytes, a mask picture of 5 x 3 needs 19"},
    {"cut_header", to_bytes("\x05"), {}, "is truncated: it holds 1 byte, a PIC header needs 4"},
    {"an_unknown_start",
     with_tail("\x7f\x45LF"),
     {},
     "is truncated: it holds 44 bytes, a picture of 17791 x 17996 needs 960500512"},
};

class refused_kinds : public temp_folder_test, public ::testing::WithParamInterface<kind_case> {};

// A file of the wrong kind is named before any output: pic2ppm writes no PPM
// of what it had under "picture is truncated", and --mask lets no colour
// picture through as garbage.
TEST_P(refused_kinds, are_named_before_any_output_is_made)
{
    const kind_case& c = GetParam();
    put("in.pic", c.file);
    std::vector<std::pair<std::string, std::string>> programs{{pic2ppm, "pic2ppm"}};
#ifdef PIC2PNG_PROGRAM
    // Not every target has the PNG library (Windows).
    if (std::filesystem::exists(target_program(pic2png))) programs.emplace_back(pic2png, "pic2png");
#endif
#ifdef PIC2JPEG_PROGRAM
    if (std::filesystem::exists(target_program(pic2jpeg))) programs.emplace_back(pic2jpeg, "pic2jpeg");
#endif
    for (const auto& [program, name] : programs) {
        SCOPED_TRACE(name);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"in.pic", "out.file"});
        const program_result result = run(program, args);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, name + ": in.pic " + c.said + "\n");
        EXPECT_FALSE(exists("out.file"));
        EXPECT_EQ(get("in.pic"), c.file);
    }
}

INSTANTIATE_TEST_SUITE_P(cases, refused_kinds, ::testing::ValuesIn(kind_cases),
                         [](const auto& info) { return std::string(info.param.title); });

class pictures_by_their_size : public temp_folder_test {};

// "BM" and two zero bytes are a BMP's start and a valid header of width 19778
// and height 0: the file fits it, so it is converted as it says.
TEST_F(pictures_by_their_size, a_signature_alone_refuses_nothing)
{
    put("in.pic", with_tail(std::string("BM\0\0", 4)));
    const program_result result = run(pic2ppm, {"in.pic", "out.ppm"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(get("out.ppm"), to_bytes("P6\n19778 0\n255\n"));
}

// Standard input redirected from a file is a stored file too; a pipe is not.
TEST_F(pictures_by_their_size, a_pipe_is_taken_as_the_option_says)
{
    put("mask.pic", mask);
    const program_result stored = run("/bin/sh", {"-c", "\"$0\" < mask.pic > out.ppm", pic2ppm});
    EXPECT_EQ(stored.exit_status, 1);
    EXPECT_EQ(stored.err,
              "pic2ppm: standard input holds a mask picture of 5 x 3, not a colour picture: give --mask\n");

    program_options piped;
    piped.input = std::string(colour.begin(), colour.end());
    const program_result as_mask = run(pic2ppm, {"--mask"}, piped);
    EXPECT_EQ(as_mask.exit_status, 0);
    EXPECT_EQ(to_bytes(as_mask.out),
              concat(to_bytes("P5\n5 3\n255\n"), bytes(colour.begin() + 4, colour.begin() + 19)));

    piped.input = std::string(mask.begin(), mask.end());
    const program_result as_colour = run(pic2ppm, {}, piped);
    EXPECT_EQ(as_colour.exit_status, 1);
    EXPECT_EQ(as_colour.err, "pic2ppm: standard input is truncated\n");
}

}  // namespace
