// jpeg2pic --auto-orient on files with an EXIF block of every orientation:
// the same pixels as ImageMagick's -auto-orient gives, and without the option
// the pixels as stored, equal to the library's own decoding.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/exif_blocks.h"
#include "tests/support/jpeg_files.h"
#include "tests/support/needs.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// Odd sizes, so that no turn lands on a block boundary, and no symmetry.
constexpr std::uint32_t stored_width = 37;
constexpr std::uint32_t stored_height = 22;

bytes gradient(std::uint32_t width, std::uint32_t height)
{
    bytes samples;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            samples.insert(samples.end(),
                           {static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 11),
                            static_cast<std::uint8_t>((x * y) % 251)});
    return samples;
}

// A binary PPM of maxval 255 as a PIC picture.
bytes ppm_as_pic(const bytes& ppm)
{
    const std::string text(ppm.begin(), ppm.end());
    std::size_t at = 0;
    std::vector<unsigned long> fields;
    while (fields.size() < 4) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        const std::size_t end = text.find_first_of(" \t\r\n", at);
        const std::string field = text.substr(at, end - at);
        fields.push_back(fields.empty() ? (field == "P6" ? 6 : 0) : std::stoul(field));
        at = end;
    }
    EXPECT_EQ(fields[0], 6u);
    EXPECT_EQ(fields[3], 255u);
    ++at;
    return concat(
        pic_header_bytes(static_cast<std::uint16_t>(fields[1]), static_cast<std::uint16_t>(fields[2])),
        bytes(ppm.begin() + static_cast<std::ptrdiff_t>(at), ppm.end()));
}

class auto_orient : public temp_folder_test, public ::testing::WithParamInterface<int> {};

TEST_P(auto_orient, turns_as_imagemagick_does_and_only_when_asked)
{
    const int orientation = GetParam();
    for (jpeg_kind kind : {jpeg_kind::baseline, jpeg_kind::progressive}) {
        for (bool big_endian : {false, true}) {
            SCOPED_TRACE(std::string(kind == jpeg_kind::baseline ? "baseline" : "progressive") +
                         (big_endian ? ", MM" : ", II"));
            const bytes stored =
                encode_jpeg(kind, stored_width, stored_height, gradient(stored_width, stored_height));
            const bytes file =
                with_app1(stored, exif_block(static_cast<std::uint16_t>(orientation), big_endian));
            put("in.jpg", file);
            expect_run(run(jpeg2pic, {"in.jpg", "out.pic"}), "", decode_jpeg_as_pic(stored));
            const program_result turned = run(jpeg2pic, {"--auto-orient", "in.jpg", "out.pic"});
            EXPECT_EQ(turned.exit_status, 0);
            EXPECT_EQ(turned.err, "");
            const bytes out = get("out.pic");
            EXPECT_EQ(run(jpeg2pic, {"in.jpg", "--auto-orient", "after.pic"}).exit_status, 0);
            EXPECT_EQ(get("after.pic"), out) << "the option after the names";
            const bool quarter = orientation >= 5;
            EXPECT_EQ(first_bytes(out, 4), pic_header_bytes(quarter ? stored_height : stored_width,
                                                            quarter ? stored_width : stored_height));
            EXPECT_EQ(get("in.jpg"), file);

            NEEDS_TOOL("convert", "imagemagick");
            const program_result magick = run("convert", {"in.jpg", "-auto-orient", "ppm:-"});
            ASSERT_EQ(magick.exit_status, 0) << magick.err;
            EXPECT_EQ(out, ppm_as_pic(to_bytes(magick.out)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(every_orientation, auto_orient, ::testing::Range(1, 9),
                         [](const auto& info) { return "orientation_" + std::to_string(info.param); });

class auto_orient_refusals : public temp_folder_test {};

// A missing or damaged block leaves the picture as stored.
TEST_F(auto_orient_refusals, no_or_a_damaged_exif_block_is_orientation_1)
{
    const bytes stored =
        encode_jpeg(jpeg_kind::baseline, stored_width, stored_height, gradient(stored_width, stored_height));
    bytes cut = exif_block(6);
    cut.resize(20);
    bytes wrong_order = exif_block(6);
    wrong_order[6] = 'X';
    for (const bytes& file : {stored, with_app1(stored, cut), with_app1(stored, wrong_order),
                              with_app1(stored, to_bytes("http://ns.adobe.com/xap/1.0/\0<x/>"))}) {
        put("in.jpg", file);
        expect_run(run(jpeg2pic, {"--auto-orient", "in.jpg", "out.pic"}), "", decode_jpeg_as_pic(stored));
    }
}

// The turned picture is held whole, under the same bound as a progressive
// file's decoding: a header of 30000 x 30000 with a quarter turn is refused
// before any pixel is decoded, and so is one of 21858 x 65499, whose 3 bytes a
// pixel pass 4 GiB by 64130: counted in a 32-bit size_t, 64130 bytes to hold.
TEST_F(auto_orient_refusals, a_picture_too_large_to_hold_is_refused)
{
    const bytes file = with_app1(encode_jpeg(jpeg_kind::baseline, 16, 16, gradient(16, 16)), exif_block(6));
    for (const auto& [width, height] :
         {std::pair<std::uint16_t, std::uint16_t>{30000, 30000}, {21858, 65499}}) {
        put("in.jpg", with_jpeg_size(file, width, height));
        const program_result result = run(jpeg2pic, {"--auto-orient", "in.jpg", "out.pic"});
        EXPECT_EQ(result.exit_status, 1) << width << " x " << height;
        EXPECT_EQ(result.err, "jpeg2pic: in.jpg: turning pictures of more than 512 MiB is not supported\n");
        EXPECT_FALSE(exists("out.pic"));
    }
}

// A file cut short is refused whole, leaving no output: none of its rows is in
// its place yet.
TEST_F(auto_orient_refusals, a_truncated_file_leaves_no_output)
{
    const bytes file = with_app1(
        encode_jpeg(jpeg_kind::baseline, stored_width, stored_height, gradient(stored_width, stored_height)),
        exif_block(8));
    put("in.jpg", first_bytes(file, file.size() - 40));
    const program_result result = run(jpeg2pic, {"--auto-orient", "in.jpg", "out.pic"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "jpeg2pic: in.jpg is truncated\n");
    EXPECT_FALSE(exists("out.pic"));
}

}  // namespace
