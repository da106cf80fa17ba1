// png2pic over every kind of PNG file, each made by the test through libpng:
// the picture, the alpha mask and the gray mask it gives, to the byte.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/needs.h"
#include "tests/support/png_files.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

std::uint8_t to_8_bits(unsigned value, int depth)
{
    return static_cast<std::uint8_t>(std::lround(value * 255.0 / ((1u << depth) - 1)));
}

struct png_kind {
    std::string title;
    png_fixture fixture;
    bytes picture;  // what png2pic writes
    bytes mask;     // what --alpha-mask writes
};

void PrintTo(const png_kind& kind, std::ostream* os)
{
    *os << kind.title;
}

// A file of the kind with samples that run through every value and hit the
// ends, and what the programs must make of it, by plain arithmetic.
png_kind make_kind(const std::string& title, int colour_type, int depth, bool interlaced = false,
                   bool transparent = false, std::size_t key_pixel = 0)
{
    const std::uint32_t width = 37;
    const std::uint32_t height = 11;
    png_kind kind{title,
                  {colour_type, depth, interlaced, width, height, {}},
                  pic_header_bytes(37, 11),
                  pic_header_bytes(37, 11)};
    const std::size_t channels = samples_per_pixel(colour_type);
    const unsigned largest = (1u << depth) - 1;
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
        const unsigned entries = std::min(largest + 1, 200u);
        for (unsigned i = 0; i < entries; ++i)
            kind.fixture.palette.push_back({static_cast<std::uint8_t>(i * 37),
                                            static_cast<std::uint8_t>(255 - i),
                                            static_cast<std::uint8_t>(i * i)});
        // Fewer alpha entries than colours: the rest are opaque.
        if (transparent)
            for (unsigned i = 0; i < (entries + 1) / 2; ++i)
                kind.fixture.palette_alpha.push_back(static_cast<std::uint8_t>(i * 90));
    }
    std::uint32_t step = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::vector<unsigned> values;
            for (unsigned c = 0; c < channels; ++c) {
                // Every value once at the low depths; the ends and spread values at 16 bits.
                const unsigned v =
                    depth == 16 ? (step * 40503u + 11u * c) % 65536u : (step + 3 * c) % (largest + 1);
                values.push_back((x == 0 && y == 0) ? 0 : (x == 1 && y == 0) ? largest : v);
            }
            ++step;
            if (colour_type == PNG_COLOR_TYPE_PALETTE)
                values[0] %= static_cast<unsigned>(kind.fixture.palette.size());
            for (unsigned v : values) {
                if (depth == 16) kind.fixture.samples.push_back(static_cast<std::uint8_t>(v >> 8));
                kind.fixture.samples.push_back(static_cast<std::uint8_t>(v & 0xFF));
            }
            if (colour_type == PNG_COLOR_TYPE_PALETTE) {
                const auto& colour = kind.fixture.palette[values[0]];
                kind.picture.insert(kind.picture.end(), colour.begin(), colour.end());
                const bool listed = values[0] < kind.fixture.palette_alpha.size();
                kind.mask.push_back(
                    static_cast<std::uint8_t>(listed ? 255 - kind.fixture.palette_alpha[values[0]] : 0));
                continue;
            }
            const bool gray = channels <= 2;
            for (std::size_t c = 0; c < 3; ++c)
                kind.picture.push_back(to_8_bits(values[gray ? 0 : c], depth));
            const bool has_alpha = channels == 2 || channels == 4;
            kind.mask.push_back(has_alpha ? static_cast<std::uint8_t>(255 - to_8_bits(values.back(), depth))
                                          : 0);
        }
    }
    if (transparent && colour_type != PNG_COLOR_TYPE_PALETTE) {
        // The key pixel's colour (the first's, black, unless said) is the key:
        // every pixel of exactly it is transparent.
        const std::size_t sample_bytes = depth == 16 ? 2 : 1;
        const std::size_t pixel_bytes = channels * sample_bytes;
        const auto key_samples =
            kind.fixture.samples.begin() + static_cast<std::ptrdiff_t>(key_pixel * pixel_bytes);
        std::array<std::uint16_t, 3> key{};
        for (std::size_t c = 0; c < channels; ++c) {
            key[c] = sample_bytes == 2
                         ? static_cast<std::uint16_t>(key_samples[2 * c] << 8 | key_samples[2 * c + 1])
                         : key_samples[c];
        }
        kind.fixture.key = key;
        for (std::size_t j = 0; j < std::size_t{width} * height; ++j) {
            const bool same =
                std::equal(kind.fixture.samples.begin() + static_cast<std::ptrdiff_t>(j * pixel_bytes),
                           kind.fixture.samples.begin() + static_cast<std::ptrdiff_t>((j + 1) * pixel_bytes),
                           key_samples);
            kind.mask[4 + j] = same ? 255 : 0;
        }
    }
    return kind;
}

const std::vector<png_kind> kinds{
    make_kind("gray_1", PNG_COLOR_TYPE_GRAY, 1),
    make_kind("gray_2", PNG_COLOR_TYPE_GRAY, 2),
    make_kind("gray_4", PNG_COLOR_TYPE_GRAY, 4),
    make_kind("gray_8", PNG_COLOR_TYPE_GRAY, 8),
    make_kind("gray_16", PNG_COLOR_TYPE_GRAY, 16),
    make_kind("gray_alpha_8", PNG_COLOR_TYPE_GRAY_ALPHA, 8),
    make_kind("gray_alpha_16", PNG_COLOR_TYPE_GRAY_ALPHA, 16),
    make_kind("rgb_8", PNG_COLOR_TYPE_RGB, 8),
    make_kind("rgb_16", PNG_COLOR_TYPE_RGB, 16),
    make_kind("rgba_8", PNG_COLOR_TYPE_RGB_ALPHA, 8),
    make_kind("rgba_16", PNG_COLOR_TYPE_RGB_ALPHA, 16),
    make_kind("palette_1", PNG_COLOR_TYPE_PALETTE, 1),
    make_kind("palette_2", PNG_COLOR_TYPE_PALETTE, 2),
    make_kind("palette_4", PNG_COLOR_TYPE_PALETTE, 4),
    make_kind("palette_8", PNG_COLOR_TYPE_PALETTE, 8),
    make_kind("palette_8_with_transparency", PNG_COLOR_TYPE_PALETTE, 8, false, true),
    make_kind("palette_2_with_transparency", PNG_COLOR_TYPE_PALETTE, 2, false, true),
    make_kind("gray_4_with_transparent_colour", PNG_COLOR_TYPE_GRAY, 4, false, true),
    make_kind("gray_16_with_transparent_colour", PNG_COLOR_TYPE_GRAY, 16, false, true),
    // A gray key of 5: one of 0 would match the zeros of an RGB key's unset fields.
    make_kind("gray_8_with_transparent_colour_not_black", PNG_COLOR_TYPE_GRAY, 8, false, true, 5),
    make_kind("rgb_8_with_transparent_colour", PNG_COLOR_TYPE_RGB, 8, false, true),
    make_kind("rgb_16_with_transparent_colour", PNG_COLOR_TYPE_RGB, 16, false, true),
    make_kind("interlaced_gray_2", PNG_COLOR_TYPE_GRAY, 2, true),
    make_kind("interlaced_gray_alpha_16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true),
    make_kind("interlaced_rgb_8", PNG_COLOR_TYPE_RGB, 8, true),
    make_kind("interlaced_rgba_16", PNG_COLOR_TYPE_RGB_ALPHA, 16, true),
    make_kind("interlaced_palette_with_transparency", PNG_COLOR_TYPE_PALETTE, 4, true, true),
};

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
    expect_run(run(png2pic, {"--as-mask", "in.png", "out.pic"}),
               gray ? "" : "png2pic: --as-mask takes a gray PNG file; this one is in colour\n",
               gray ? std::optional(gray_mask) : std::nullopt);
    EXPECT_EQ(get("in.png"), file) << "the input changed";
}

INSTANTIATE_TEST_SUITE_P(every_kind, png_kinds, ::testing::ValuesIn(kinds),
                         [](const auto& info) { return info.param.title; });

// Options as users type them: with "=" or apart, before, between or after the
// names, and "--" ahead of a name that starts with a dash.
TEST_F(png_kinds, alpha_mask_however_it_is_written)
{
    const png_kind& kind = kinds.back();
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
    for (const png_kind& kind : kinds) {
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
