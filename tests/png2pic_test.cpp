// png2pic over every kind of PNG file, each made by the test through libpng:
// the picture, the alpha mask and the gray mask it gives, to the byte.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "tests/support/needs.h"
#include "tests/support/png_files.h"
#include "tests/support/png_kinds.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

class png_kinds : public temp_folder_test, public ::testing::WithParamInterface<png_kind> {};

TEST_P(png_kinds, picture_alpha_mask_and_gray_mask)
{
    const png_kind& kind = GetParam();
    const bytes file = encode_png(kind.fixture);
    put("in.png", file);
    expect_run(run(png2pic, {"in.png", "out.pic"}), "", kind.picture);

    std::filesystem::remove(path("out.pic"));
    expect_run(run(png2pic, {"--alpha-mask", "mask.pic", "in.png", "out.pic"}), "", kind.picture);
    EXPECT_EQ(get("mask.pic"), kind.mask);

    std::filesystem::remove(path("out.pic"));
    const bool gray = kind.fixture.colour_type == PNG_COLOR_TYPE_GRAY ||
                      kind.fixture.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA;
    bytes gray_mask = pic_header_bytes(37, 11);
    for (std::size_t i = 4; i < kind.picture.size(); i += 3) gray_mask.push_back(kind.picture[i]);
    expect_run(
        run(png2pic, {"--as-mask", "in.png", "out.pic"}),
        gray ? ""
             : "png2pic: in.png: colour PNG files are not supported with --as-mask, which takes a gray one\n",
        gray ? std::optional(gray_mask) : std::nullopt);
    EXPECT_EQ(get("in.png"), file) << "the input changed";
}

INSTANTIATE_TEST_SUITE_P(every_kind, png_kinds, ::testing::ValuesIn(every_png_kind()),
                         [](const auto& info) { return info.param.title; });

// Options as users type them: with "=" or apart, before, between or after the
// names, and "--" ahead of a name that starts with a dash.
TEST_F(png_kinds, alpha_mask_however_it_is_written)
{
    const png_kind& kind = every_png_kind().back();
    put("in.png", encode_png(kind.fixture));
    put("-in.png", encode_png(kind.fixture));
    const std::vector<std::vector<std::string>> forms{
        {"--alpha-mask=mask.pic", "in.png", "out.pic"},
        {"in.png", "--alpha-mask", "mask.pic", "out.pic"},
        {"in.png", "out.pic", "--alpha-mask=mask.pic"},
        {"--alpha-mask", "mask.pic", "--", "-in.png", "out.pic"}};
    for (const auto& args : forms) {
        SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
        std::filesystem::remove(path("out.pic"));
        std::filesystem::remove(path("mask.pic"));
        expect_run(run(png2pic, args), "", kind.picture);
        EXPECT_EQ(get("mask.pic"), kind.mask);
    }
}

class png2pic_sides : public temp_folder_test {};

// The largest side a PIC header holds is taken, with every row or column.
TEST_F(png2pic_sides, of_65535_are_taken)
{
    for (const auto& [width, height] : {std::pair<std::uint16_t, std::uint16_t>{65535, 1}, {1, 65535}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const bytes picture = make_picture(width, height, 6);
        put("in.png", encode_png({PNG_COLOR_TYPE_RGB, 8, false, width, height,
                                  bytes(picture.begin() + 4, picture.end())}));
        expect_run(run(png2pic, {"in.png", "out.pic"}), "", picture);
        std::filesystem::remove(path("out.pic"));
    }
}

// The raster of a netpbm file as netpbm writes it (single spaces and line
// ends), gray spread to RGB when `as_rgb`.
bytes netpbm_raster(const bytes& file, bool as_rgb)
{
    std::size_t at = 0;
    for (int fields = 0; fields < 4; ++at) {
        if (file.at(at) == ' ' || file.at(at) == '\n') ++fields;
    }
    const bytes raster(file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
    if (file[1] == '6' || !as_rgb) return raster;
    bytes rgb;
    for (std::uint8_t v : raster) rgb.insert(rgb.end(), {v, v, v});
    return rgb;
}

// netpbm, where installed, reads every kind to the same pixels and the same
// alpha, scaled to 8 bits by its own rounding.
TEST_F(png_kinds, agree_with_netpbm)
{
    NEEDS_TOOL("pngtopnm", "netpbm");
    NEEDS_TOOL("pamdepth", "netpbm");
    // pngtopnm's output through pamdepth, into `name`.
    const auto to_8_bit_file = [this](const std::vector<std::string>& args, const std::string& name) {
        const program_result decoded = run("pngtopnm", args);
        const program_result scaled = run("pamdepth", {"255"}, {.input = decoded.out});
        put(name, to_bytes(scaled.out));
        return decoded.exit_status == 0 && scaled.exit_status == 0;
    };
    for (const png_kind& kind : every_png_kind()) {
        SCOPED_TRACE(kind.title);
        put("in.png", encode_png(kind.fixture));
        ASSERT_TRUE(to_8_bit_file({"in.png"}, "peer.pnm"));
        ASSERT_TRUE(to_8_bit_file({"-alpha", "in.png"}, "alpha.pgm"));
        ASSERT_EQ(run(png2pic, {"--alpha-mask", "mask.pic", "in.png", "out.pic"}).exit_status, 0);
        EXPECT_EQ(concat(pic_header_bytes(37, 11), netpbm_raster(get("peer.pnm"), true)), get("out.pic"));
        bytes mask = pic_header_bytes(37, 11);
        for (std::uint8_t alpha : netpbm_raster(get("alpha.pgm"), false))
            mask.push_back(static_cast<std::uint8_t>(255 - alpha));
        EXPECT_EQ(mask, get("mask.pic"));
    }
}

}  // namespace
