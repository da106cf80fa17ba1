// jpeg2pic end to end on files the test makes through libjpeg: its pixels
// equal the library's own decoding at its defaults, and djpeg's; the kinds of
// file and the command lines it refuses. (Damaged and cut files:
// jpeg_damage_test; the standard streams: jpeg2pic_streams_test.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/address_limit.h"
#include "tests/support/jpeg_files.h"
#include "tests/support/jpeg_kinds.h"
#include "tests/support/needs.h"
#include "tests/support/programs.h"
#include "tests/support/self_description.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

class jpeg_kinds : public temp_folder_test, public ::testing::WithParamInterface<jpeg_case> {};

// The picture is checked against two references: the library called from the test, then djpeg run
// as a program of its own.
TEST_P(jpeg_kinds, pixels_equal_the_library_and_djpeg)
{
    const jpeg_case& c = GetParam();
    const bytes file = encode_jpeg_case(c);
    put("in.jpg", file);
    const bytes reference = decode_jpeg_as_pic(file);
    expect_run(run(jpeg2pic, {"in.jpg", "out.pic"}), "", reference);
    EXPECT_EQ(get("in.jpg"), file);

    // Asked for only now, so that the comparison with the library is made even where djpeg is not
    // installed.
    NEEDS_TOOL("djpeg", "libjpeg-turbo-progs");
    const program_result djpeg = run("djpeg", {"-pnm", "in.jpg"});
    ASSERT_EQ(djpeg.exit_status, 0);
    const bytes pnm = to_bytes(djpeg.out);
    const bool gray = channels_of(c.kind) == 1;
    // The header is spelled out byte for byte: 40 x 24 in colour gives "P6\n40 24\n255\n", 13
    // bytes, and the samples start at byte 13.
    const std::string header =
        (gray ? "P5\n" : "P6\n") + std::to_string(c.width) + " " + std::to_string(c.height) + "\n255\n";
    // Fatal, because the loop below takes everything past this length for samples.
    ASSERT_EQ(first_bytes(pnm, header.size()), to_bytes(header));
    bytes expected =
        pic_header_bytes(static_cast<std::uint16_t>(c.width), static_cast<std::uint16_t>(c.height));
    for (std::size_t i = header.size(); i < pnm.size(); ++i) {
        // PIC pixels have three bytes, so a gray sample of 90 is written as 90 90 90.
        for (int copies = gray ? 3 : 1; copies > 0; --copies) expected.push_back(pnm[i]);
    }
    EXPECT_EQ(get("out.pic"), expected);
}

INSTANTIATE_TEST_SUITE_P(every_kind, jpeg_kinds, ::testing::ValuesIn(every_jpeg_case()),
                         [](const auto& info) { return info.param.title; });

class jpeg2pic_refusals : public temp_folder_test {};

const bytes small_jpeg = encode_jpeg(jpeg_kind::baseline, 40, 24, scene(40, 24, 3));

// A progressive file whose header says side x side pixels: at 30000 it
// alone asks for gigabytes of coefficients.
bytes progressive_of_side(std::uint16_t side)
{
    // Only the size in the header is changed; the coded data is still that of 16 x 16 pixels, so
    // the file stays small.
    return with_jpeg_size(encode_jpeg(jpeg_kind::progressive, 16, 16, scene(16, 16, 3)), side, side);
}

// At two bytes a coefficient, the brightness alone takes 30000 * 30000 * 2 = 1.8 GB, well past the
// 512 MiB bound.
const bytes huge_progressive = progressive_of_side(30000);

TEST_F(jpeg2pic_refusals, kinds_and_names_it_refuses)
{
    put("cmyk.jpg", encode_jpeg(jpeg_kind::cmyk, 8, 8, scene(8, 8, 4)));
    put("huge.jpg", huge_progressive);
    // This and the next two hold little more than the signature of another format, one of them
    // under a .jpg name: the message must follow the content.
    put("text.jpg", to_bytes("P6\n1 1\n255\nabc"));
    put("photo.png", to_bytes("\x89PNG\r\n\x1a\n"));
    put("anim.gif", to_bytes("GIF89a"));
    put("in.jpg", small_jpeg);
    // The same line is spelled out again for self_description at the end of this file, and both
    // must follow a change of the options.
    const std::string usage = "usage: jpeg2pic [--auto-orient] [--at-least WxH] [in.jpg|-] [out.pic|-]\n";
    // Each entry is a command line and the whole of standard error it must give. Mistakes in the
    // command line put the usage line first; trouble with a file gives its one line alone. The
    // input is named once as ./in.jpg, so comparing the names as text would not be enough to see
    // that it is also the output.
    expect_refused(
        jpeg2pic,
        {{{"cmyk.jpg", "out.pic"}, "jpeg2pic: cmyk.jpg: CMYK JPEG files are not supported\n"},
         {{"huge.jpg", "out.pic"},
          "jpeg2pic: huge.jpg: JPEG files of several scans that need more than 512 MiB to decode are not "
          "supported\n"},
         {{"text.jpg", "out.pic"},
          "jpeg2pic: text.jpg is a netpbm file, not a JPEG file (ppm2pic turns it into one)\n"},
         {{"photo.png", "out.pic"},
          "jpeg2pic: photo.png is a PNG file, not a JPEG file (png2pic turns it into one)\n"},
         {{"anim.gif", "out.pic"}, "jpeg2pic: anim.gif is a GIF file, not a JPEG file\n"},
         {{"none.jpg", "out.pic"}, "jpeg2pic: cannot open none.jpg: No such file or directory\n"},
         {{".", "out.pic"}, "jpeg2pic: cannot open .: Is a directory\n"},
         {{"in.jpg", "in.jpg"}, "jpeg2pic: out picture is the same file as the input\n"},
         {{"in.jpg", "./in.jpg"}, "jpeg2pic: out picture is the same file as the input\n"},
         {{"in.jpg", "no/out.pic"}, "jpeg2pic: cannot create no/out.pic: No such file or directory\n"},
         {{"--fancy", "in.jpg"}, usage + "jpeg2pic: unknown option --fancy\n"},
         {{"--auto-orient", "--fancy", "in.jpg"}, usage + "jpeg2pic: unknown option --fancy\n"},
         {{"--auto-orient", "in.jpg", "--auto-orient"},
          usage + "jpeg2pic: option --auto-orient is given twice\n"},
         {{"--auto-orient", "in.jpg", "a.pic", "b.pic"}, usage + "jpeg2pic: bad number of arguments\n"},
         {{"in.jpg", "a.pic", "b.pic"}, usage + "jpeg2pic: bad number of arguments\n"}});
    EXPECT_FALSE(exists("out.pic"));
    // Opening the output over the input would have emptied it before the refusal.
    EXPECT_EQ(get("in.jpg"), small_jpeg);
    // The device opens without trouble, so this is the message for a failed write, not the one for
    // a file that cannot be created.
    EXPECT_EQ(run(jpeg2pic, {"in.jpg", "/dev/full"}).err,
              "jpeg2pic: cannot write /dev/full: No space left on device\n");
}

// Under an address-space limit 16 MiB past what a small file needs, memory
// the system refuses is said as such, far below the 512 MiB bound: the 48 MiB
// of coefficients of a 4096 x 4096 file, or a file of several scans too large
// to hold (64 MiB of zeros after its end, a sparse file).
TEST_F(jpeg2pic_refusals, memory_the_system_refuses_is_out_of_memory)
{
    // GTEST_SKIP returns from the function it stands in, so it has to be here and not in a helper.
    if (const auto why = address_limit_unavailable()) GTEST_SKIP() << *why;
    put("in.jpg", small_jpeg);
    // 4096 x 4096 is under the program's own bound, so the refusal has to come from the system.
    put("large.jpg", progressive_of_side(4096));
    put("long.jpg", encode_jpeg(jpeg_kind::progressive, 16, 16, scene(16, 16, 3)));
    // 64 << 20 is 64 MiB. The added bytes read as zeros and follow the end marker, so the picture
    // itself is unchanged.
    std::filesystem::resize_file(path("long.jpg"), std::filesystem::file_size(path("long.jpg")) + (64 << 20));
    const std::string folder = path("").string();
    // Measured rather than fixed, since what a small run needs depends on the system and its
    // libraries.
    const long least = least_address_limit(folder, jpeg2pic, {"in.jpg", "out.pic"});
    ASSERT_NE(least, 0);
    // Measuring runs the program with this output, and a picture left from it would fail the check
    // in the loop.
    std::filesystem::remove(path("out.pic"));
    for (const char* name : {"large.jpg", "long.jpg"}) {
        // The limit counts in KiB: 16 * 1024 is 16 MiB, less than either the 48 MiB or the 64 MiB
        // these files call for.
        const program_result result =
            run_with_address_limit(folder, least + 16 * 1024, jpeg2pic, {name, "out.pic"});
        EXPECT_EQ(result.exit_status, 1) << name;
        EXPECT_EQ(result.err, "jpeg2pic: out of memory\n") << name;
        EXPECT_FALSE(exists("out.pic")) << name;
    }
}

// Runs the shared self_description tests for this program, with the usage line and the texts they
// are to look for.
INSTANTIATE_TEST_SUITE_P(jpeg_companion, self_description,
                         ::testing::Values(described_program{
                             "jpeg2pic", jpeg2pic,
                             "usage: jpeg2pic [--auto-orient] [--at-least WxH] [in.jpg|-] [out.pic|-]\n",
                             "unknown option --help", "EXIF orientation"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
