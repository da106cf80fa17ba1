/*
 * Builds PNG fixtures paired with the picture and mask that conversion must give, worked out from
 * the sample values without decoding the PNG. The palette comes first because samples are reduced
 * to its size; each pixel then adds its samples, colour and mask byte together, so all three stay
 * in step. A colour key is applied last, since it rewrites mask bytes already there. Both tables
 * are built at their first use and returned by reference, so they last as long as the process.
 */
#include "tests/support/png_kinds.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace testing_support {

namespace {

std::uint8_t to_8_bits(unsigned value, int depth)
{
    // Scales the depth's largest value to 255 and rounds to the nearest: 1 at 2 bits gives 255 / 3
    // = 85. At 16 bits 200 gives 0.78 and so 1, where taking the high byte would give 0.
    return static_cast<std::uint8_t>(std::lround(value * 255.0 / ((1u << depth) - 1)));
}

// A file of the kind with samples that run through every value and hit the
// ends, and what the programs must make of it, by plain arithmetic.
png_kind make_kind(const std::string& title, int colour_type, int depth, bool interlaced = false,
                   bool transparent = false, std::size_t key_pixel = 0)
{
    // 37 is no multiple of 8, so rows of 1, 2 and 4 bits end partway through a byte: 37 one-bit
    // samples fill 4 bytes and 5 bits. The 407 pixels are enough for all 256 values of 8-bit gray.
    const std::uint32_t width = 37;
    const std::uint32_t height = 11;
    // The picture and the mask start as bare headers and the samples empty; the loops below append
    // to them.
    png_kind kind{title,
                  {colour_type, depth, interlaced, width, height, {}},
                  pic_header_bytes(37, 11),
                  pic_header_bytes(37, 11)};
    const std::size_t channels = samples_per_pixel(colour_type);
    const unsigned largest = (1u << depth) - 1;
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
        // Depths 1, 2 and 4 get full palettes of 2, 4 and 16 colours; depth 8 stops at 200, short
        // of the 256 it could hold.
        const unsigned entries = std::min(largest + 1, 200u);
        // Red and blue wrap at 256 (entry 7 has red 259 - 256 = 3), but green falls by one each
        // time, so no two entries are the same colour.
        for (unsigned i = 0; i < entries; ++i)
            kind.fixture.palette.push_back({static_cast<std::uint8_t>(i * 37),
                                            static_cast<std::uint8_t>(255 - i),
                                            static_cast<std::uint8_t>(i * i)});
        // Fewer alpha entries than colours: the rest are opaque.
        if (transparent)
            for (unsigned i = 0; i < (entries + 1) / 2; ++i)
                kind.fixture.palette_alpha.push_back(static_cast<std::uint8_t>(i * 90));
    }
    // Counts pixels across the whole image and does not restart with a row, so rows differ from
    // each other.
    std::uint32_t step = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::vector<unsigned> values;
            // At 8 bits the channels run 3 apart: step 10 gives 10, 13, 16. At 16 bits step 2
            // gives 81006 - 65536 = 15470 in the first channel, and 11 more in each next one.
            for (unsigned c = 0; c < channels; ++c) {
                // Every value once at the low depths; the ends and spread values at 16 bits.
                const unsigned v =
                    depth == 16 ? (step * 40503u + 11u * c) % 65536u : (step + 3 * c) % (largest + 1);
                // The first pixel is forced to 0 and the second to the largest value, so both ends
                // occur at every depth.
                values.push_back((x == 0 && y == 0) ? 0 : (x == 1 && y == 0) ? largest : v);
            }
            ++step;
            // An index must name an entry that exists: at depth 8 the forced 255 becomes 255 % 200
            // = 55. This comes before the samples are stored, so the file and the expected colour
            // use the same index.
            if (colour_type == PNG_COLOR_TYPE_PALETTE)
                values[0] %= static_cast<unsigned>(kind.fixture.palette.size());
            for (unsigned v : values) {
                if (depth == 16) kind.fixture.samples.push_back(static_cast<std::uint8_t>(v >> 8));
                kind.fixture.samples.push_back(static_cast<std::uint8_t>(v & 0xFF));
            }
            if (colour_type == PNG_COLOR_TYPE_PALETTE) {
                const auto& colour = kind.fixture.palette[values[0]];
                kind.picture.insert(kind.picture.end(), colour.begin(), colour.end());
                // The mask is alpha inverted, 0 for opaque. Entry 1 of a transparent palette has
                // alpha 90 and so mask 165; an entry past the end of the alpha list gets 0.
                const bool listed = values[0] < kind.fixture.palette_alpha.size();
                kind.mask.push_back(
                    static_cast<std::uint8_t>(listed ? 255 - kind.fixture.palette_alpha[values[0]] : 0));
                continue;
            }
            // Gray files still give a three-channel picture, with the one gray value repeated.
            const bool gray = channels <= 2;
            for (std::size_t c = 0; c < 3; ++c)
                kind.picture.push_back(to_8_bits(values[gray ? 0 : c], depth));
            // Alpha is the pixel's last sample, hence back(). It is scaled to 8 bits first and
            // inverted after.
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
        // Points into the samples, which must not grow from here on or the iterator would dangle.
        const auto key_samples =
            kind.fixture.samples.begin() + static_cast<std::ptrdiff_t>(key_pixel * pixel_bytes);
        std::array<std::uint16_t, 3> key{};
        for (std::size_t c = 0; c < channels; ++c) {
            // The key keeps the file's own depth: two bytes, high first, are joined at 16 bits and
            // nothing is scaled. Gray sets only key[0] and leaves the others 0.
            key[c] = sample_bytes == 2
                         ? static_cast<std::uint16_t>(key_samples[2 * c] << 8 | key_samples[2 * c + 1])
                         : key_samples[c];
        }
        kind.fixture.key = key;
        // Compares the stored bytes, so 16-bit colours that differ only in the low byte stay apart
        // even if they scale to the same 8-bit colour. In the 8-bit gray kind with key pixel 5,
        // pixels 5 and 261 match, since 261 % 256 = 5.
        for (std::size_t j = 0; j < std::size_t{width} * height; ++j) {
            const bool same =
                std::equal(kind.fixture.samples.begin() + static_cast<std::ptrdiff_t>(j * pixel_bytes),
                           kind.fixture.samples.begin() + static_cast<std::ptrdiff_t>((j + 1) * pixel_bytes),
                           key_samples);
            // The 4 steps over the mask's header. The byte replaced is the 0 pushed above for a
            // pixel without alpha.
            kind.mask[4 + j] = same ? 255 : 0;
        }
    }
    return kind;
}

}  // namespace

// googletest finds this by its name and the argument's namespace, and so prints the title in place
// of the raw bytes of a parameter.
void PrintTo(const png_kind& kind, std::ostream* os)
{
    *os << kind.title;
}

const std::vector<png_kind>& every_png_kind()
{
    static const std::vector<png_kind> kinds{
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
    return kinds;
}

const std::vector<std::pair<std::string, bytes>>& striped_pictures()
{
    // 65535 is the largest width the 16-bit header field can hold.
    static const std::vector<std::pair<std::string, bytes>> pictures{
        {"photo-like 700 x 450", photo_like(700, 450)},
        {"widest row", make_picture(65535, 3, 3)},
        {"mask 700 x 1001", make_mask(700, 1001, 4)},
    };
    return pictures;
}

}  // namespace testing_support
