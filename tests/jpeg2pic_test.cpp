// jpeg2pic end to end on files the test makes through libjpeg: its pixels
// equal the library's own decoding at its defaults, and djpeg's; the kinds of
// file and the command lines it refuses. (Damaged and cut files:
// jpeg_damage_test; the standard streams: jpeg2pic_streams_test.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/jpeg_files.h"
#include "tests/support/jpeg_kinds.h"
#include "tests/support/needs.h"
#include "tests/support/programs.h"
#include "tests/support/self_description.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

class jpeg_kinds : public temp_folder_test, public ::testing::WithParamInterface<jpeg_case> {};

TEST_P(jpeg_kinds, pixels_equal_the_library_and_djpeg)
{
    const jpeg_case& c = GetParam();
    const bytes file = encode_jpeg_case(c);
    put("in.jpg", file);
    const bytes reference = decode_jpeg_as_pic(file);
    expect_run(run(jpeg2pic, {"in.jpg", "out.pic"}), "", reference);
    EXPECT_EQ(get("in.jpg"), file);

    NEEDS_TOOL("djpeg", "libjpeg-turbo-progs");
    const program_result djpeg = run("djpeg", {"-pnm", "in.jpg"});
    ASSERT_EQ(djpeg.exit_status, 0);
    const bytes pnm = to_bytes(djpeg.out);
    const bool gray = channels_of(c.kind) == 1;
    const std::string header =
        (gray ? "P5\n" : "P6\n") + std::to_string(c.width) + " " + std::to_string(c.height) + "\n255\n";
    ASSERT_EQ(first_bytes(pnm, header.size()), to_bytes(header));
    bytes expected =
        pic_header_bytes(static_cast<std::uint16_t>(c.width), static_cast<std::uint16_t>(c.height));
    for (std::size_t i = header.size(); i < pnm.size(); ++i) {
        for (int copies = gray ? 3 : 1; copies > 0; --copies) expected.push_back(pnm[i]);
    }
    EXPECT_EQ(get("out.pic"), expected);
}

INSTANTIATE_TEST_SUITE_P(every_kind, jpeg_kinds, ::testing::ValuesIn(every_jpeg_case()),
                         [](const auto& info) { return info.param.title; });

class jpeg2pic_refusals : public temp_folder_test {};

const bytes small_jpeg = encode_jpeg(jpeg_kind::baseline, 40, 24, scene(40, 24, 3));

// A progressive file of 30000 x 30000 pixels: its header alone asks for
// gigabytes of coefficients.
const bytes huge_progressive =
    with_jpeg_size(encode_jpeg(jpeg_kind::progressive, 16, 16, scene(16, 16, 3)), 30000, 30000);

TEST_F(jpeg2pic_refusals, kinds_and_names_it_refuses)
{
    put("cmyk.jpg", encode_jpeg(jpeg_kind::cmyk, 8, 8, scene(8, 8, 4)));
    put("huge.jpg", huge_progressive);
    put("text.jpg", to_bytes("P6\n1 1\n255\nabc"));
    put("in.jpg", small_jpeg);
    const std::string usage = "usage: jpeg2pic [--auto-orient] [--at-least WxH] [in.jpg|-] [out.pic|-]\n";
    expect_refused(
        jpeg2pic,
        {{{"cmyk.jpg", "out.pic"}, "jpeg2pic: CMYK JPEG files are not supported\n"},
         {{"huge.jpg", "out.pic"},
          "jpeg2pic: a JPEG file of several scans needs more than 512 MiB to decode\n"},
         {{"text.jpg", "out.pic"}, "jpeg2pic: not a JPEG file\n"},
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
    EXPECT_EQ(get("in.jpg"), small_jpeg);
    EXPECT_EQ(run(jpeg2pic, {"in.jpg", "/dev/full"}).err,
              "jpeg2pic: cannot write /dev/full: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(jpeg_companion, self_description,
                         ::testing::Values(described_program{
                             "jpeg2pic", jpeg2pic,
                             "usage: jpeg2pic [--auto-orient] [--at-least WxH] [in.jpg|-] [out.pic|-]\n",
                             "unknown option --help", "EXIF orientation"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
