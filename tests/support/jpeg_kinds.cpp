/*
 * Supplies JPEG test cases, each a kind and a size, and encodes them from a computed picture. The
 * picture depends only on its size and channel count, so a case gives the same samples each time.
 */
#include "tests/support/jpeg_kinds.h"

namespace testing_support {

// Samples are interleaved by pixel, row by row, and wrap at 256. At x = 10, y = 7, the second
// channel is 50 + 42 + 10 = 102.
bytes scene(std::uint32_t width, std::uint32_t height, int channels)
{
    bytes samples;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                samples.push_back(static_cast<std::uint8_t>((x * 5 + y * 3 * (c + 1) + (x * y) / 7) % 256));
    return samples;
}

// Must agree with the component count compress() sets for the kind, or its rows would be read at
// the wrong stride.
int channels_of(jpeg_kind kind)
{
    return kind == jpeg_kind::gray || kind == jpeg_kind::arithmetic_gray ? 1
           : kind == jpeg_kind::cmyk                                     ? 4
                                                                         : 3;
}

void PrintTo(const jpeg_case& c, std::ostream* os)
{
    *os << c.title;
}

const std::vector<jpeg_case>& every_jpeg_case()
{
    // Made once, on the first call, so the returned reference stays valid after it.
    static const std::vector<jpeg_case> cases{
        {"baseline", jpeg_kind::baseline, 67, 45},
        {"progressive", jpeg_kind::progressive, 67, 45},
        {"gray", jpeg_kind::gray, 67, 45},
        {"baseline_many_rows", jpeg_kind::baseline, 640, 700},
        {"scan_per_colour", jpeg_kind::scan_per_colour, 67, 45},
        {"arithmetic", jpeg_kind::arithmetic, 67, 45},
        {"arithmetic_progressive", jpeg_kind::arithmetic_progressive, 67, 45},
        {"arithmetic_gray_tall", jpeg_kind::arithmetic_gray, 16, 1200},
        {"one_pixel", jpeg_kind::baseline, 1, 1},
    };
    return cases;
}

bytes encode_jpeg_case(const jpeg_case& c)
{
    return encode_jpeg(c.kind, c.width, c.height, scene(c.width, c.height, channels_of(c.kind)));
}

}  // namespace testing_support
