// picinfo's reading of a file from its first bytes and size alone, at every
// boundary of the size rules.
#include "companions/picinfo/pic_survey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using companions::other_format;
using companions::picture_kind;
using companions::survey_status;

// The casts keep the low byte of each side and the shifts bring down the high one. The four zeros
// stand where pixels begin, so eight bytes are handed over even where the stated size is 4 or 5,
// and the verdict has to come from the size.
std::vector<std::uint8_t> header(std::uint16_t width, std::uint16_t height)
{
    return {static_cast<std::uint8_t>(width),
            static_cast<std::uint8_t>(width >> 8),
            static_cast<std::uint8_t>(height),
            static_cast<std::uint8_t>(height >> 8),
            0,
            0,
            0,
            0};
}

TEST(pic_survey, sizes_at_each_boundary)
{
    // A mask takes 4 + width * height bytes and a colour picture 4 + 3 * width * height, so 10 x
    // 10 fits at 104 and 304; 103 is short of both, 105 to 303 lie between, and 305 is long. With
    // a zero side both sums are 4, hence either. The largest sides are multiplied as 64-bit
    // numbers because 65535 * 65535 overflows a 32-bit int.
    const struct {
        std::uint16_t width, height;
        std::uint64_t size;
        survey_status status;
        picture_kind kind;
    } cases[] = {
        {10, 10, 304, survey_status::complete, picture_kind::colour},
        {10, 10, 104, survey_status::complete, picture_kind::mask},
        {10, 10, 4, survey_status::short_of_both, picture_kind::none},
        {10, 10, 103, survey_status::short_of_both, picture_kind::none},
        {10, 10, 105, survey_status::between, picture_kind::none},
        {10, 10, 303, survey_status::between, picture_kind::none},
        {10, 10, 305, survey_status::long_file, picture_kind::colour},
        {0, 480, 4, survey_status::complete, picture_kind::either},
        {640, 0, 4, survey_status::complete, picture_kind::either},
        {0, 0, 5, survey_status::long_file, picture_kind::either},
        {1, 1, 5, survey_status::complete, picture_kind::mask},
        {65535, 65535, 4 + 3 * std::uint64_t{65535} * 65535, survey_status::complete, picture_kind::colour},
        {65535, 65535, 4 + std::uint64_t{65535} * 65535, survey_status::complete, picture_kind::mask},
        {65535, 65535, 5 + 3 * std::uint64_t{65535} * 65535, survey_status::long_file, picture_kind::colour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                     std::to_string(c.size));
        const companions::survey result = companions::survey_file(header(c.width, c.height), c.size);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.width, c.width);
        EXPECT_EQ(result.height, c.height);
        EXPECT_EQ(result.bytes, c.size);
        // These first bytes match no other format's signature, so the format stays empty.
        EXPECT_FALSE(result.format);
    }
}

TEST(pic_survey, fewer_than_four_bytes_are_short_with_no_size)
{
    for (std::size_t size = 0; size < 4; ++size) {
        // The same number serves as the count of bytes at hand and as the file's size, as for a
        // file read whole.
        const std::vector<std::uint8_t> first(size, 0);
        const companions::survey result = companions::survey_file(first, size);
        EXPECT_EQ(result.status, survey_status::short_of_both);
        EXPECT_EQ(result.kind, picture_kind::none);
        // Width and height are left empty rather than zero, because zero is a valid side.
        EXPECT_FALSE(result.width);
        EXPECT_FALSE(result.height);
    }
}

// The size is what a PIC picture promises: an exact fit wins over a
// signature, which otherwise names the file.
TEST(pic_survey, another_format_is_named_unless_the_size_fits_exactly)
{
    // Read as a PIC header, the letters B (0x42) and M (0x4D) give the width 0x4D42 = 19778, and
    // the next two bytes the height 2.
    const std::vector<std::uint8_t> bmp{'B', 'M', 2, 0, 0, 0, 0, 0};  // 19778 x 2
    const companions::survey fits = companions::survey_file(bmp, 4 + 19778 * 2);
    EXPECT_EQ(fits.status, survey_status::complete);
    EXPECT_EQ(fits.kind, picture_kind::mask);
    // The signature is still reported beside the exact fit, so a caller can tell that the file
    // might be either.
    EXPECT_EQ(fits.format, other_format::bmp);

    // Three sizes that fit neither kind: 8 is short of both, 39561 is one byte past the mask's
    // 39560, and 2 to the power 40 is far beyond the colour picture's 118672. The signature
    // decides in all three.
    for (std::uint64_t size : {std::uint64_t{8}, std::uint64_t{4 + 19778 * 2 + 1}, std::uint64_t{1} << 40}) {
        const companions::survey other = companions::survey_file(bmp, size);
        EXPECT_EQ(other.status, survey_status::other_format);
        EXPECT_EQ(other.kind, picture_kind::none);
        EXPECT_EQ(other.format, other_format::bmp);
        // The bytes that would be the width belong to the other format's signature, so no width is
        // given.
        EXPECT_FALSE(other.width);
    }
    // Three bytes are too few for a PIC header but enough for this signature, which must therefore
    // be looked at before the file is called short.
    const std::vector<std::uint8_t> jpeg_start{0xFF, 0xD8, 0xFF};
    EXPECT_EQ(companions::survey_file(jpeg_start, 3).status, survey_status::other_format);
}

}  // namespace
