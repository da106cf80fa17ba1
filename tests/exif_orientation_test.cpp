// The EXIF orientation read from an APP1 block, damaged ones included, and the
// turn of each of the eight orientations on a picture whose pixels are labels.
#include "companions/formats/exif_orientation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "companions/jpeg/orient_rows.h"
#include "tests/support/exif_blocks.h"
#include "tests/support/pictures.h"

namespace {

using testing_support::bytes;
using testing_support::exif_block;

int orientation_of(const bytes& block)
{
    return companions::exif_orientation(block);
}

TEST(exif_orientation, every_value_in_either_byte_order)
{
    for (bool big_endian : {false, true}) {
        for (std::uint16_t value = 1; value <= 8; ++value)
            EXPECT_EQ(orientation_of(exif_block(value, big_endian)), value) << big_endian;
    }
}

// In the test block: the TIFF header starts at byte 6, its first directory at
// 6 + 8 with 3 entries, the orientation's value at bytes 36 and 37.
constexpr std::size_t tiff_start = 6;
constexpr std::size_t orientation_value = tiff_start + 8 + 2 + 12 + 8;

bytes changed(bytes block, std::size_t at, std::vector<std::uint8_t> values)
{
    for (std::size_t i = 0; i < values.size(); ++i) block.at(at + i) = values[i];
    return block;
}

TEST(exif_orientation, a_missing_or_damaged_block_counts_as_1)
{
    const bytes good = exif_block(6);
    ASSERT_EQ(good[orientation_value], 6);
    // Cut anywhere before the directory's last entry ends.
    const std::size_t directory_end = tiff_start + 8 + 2 + 3 * 12;
    for (std::size_t length = 0; length < directory_end; ++length)
        EXPECT_EQ(orientation_of(bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length))), 1)
            << "cut to " << length;
    EXPECT_EQ(orientation_of(bytes(good.begin(), good.begin() + directory_end)), 6);

    const std::vector<std::pair<std::string, bytes>> damaged{
        {"no signature", changed(good, 0, {'E', 'x', 'i', 'F'})},
        {"XMP in APP1", testing_support::to_bytes("http://ns.adobe.com/xap/1.0/")},
        {"byte order mark IM", changed(good, tiff_start, {'I', 'M'})},
        {"byte order mark MM on a little-endian block", changed(good, tiff_start, {'M', 'M'})},
        {"not 42", changed(good, tiff_start + 2, {43, 0})},
        {"directory past the end", changed(good, tiff_start + 4, {0xF0, 0, 0, 0})},
        {"directory offset near 2^32", changed(good, tiff_start + 4, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"more entries than the block holds", changed(good, tiff_start + 8, {0xFF, 0xFF})},
        {"the directory at the header itself", changed(good, tiff_start + 4, {0, 0, 0, 0})},
        {"value 0", changed(good, orientation_value, {0, 0})},
        {"value 9", changed(good, orientation_value, {9, 0})},
        {"value in the high byte", changed(good, orientation_value, {0, 6})},
        {"type LONG", changed(good, orientation_value - 6, {4, 0})},
        {"count 0", changed(good, orientation_value - 4, {0, 0, 0, 0})},
    };
    for (const auto& [title, block] : damaged) EXPECT_EQ(orientation_of(block), 1) << title;
    EXPECT_EQ(orientation_of({}), 1);
}

// Only the first directory is read: one whose next-directory link points back
// at itself ends the reading as surely as one without.
TEST(exif_orientation, a_loop_of_directory_offsets_ends)
{
    const bytes good = exif_block(3);
    const std::size_t next_link = tiff_start + 8 + 2 + 3 * 12;
    EXPECT_EQ(orientation_of(changed(good, next_link, {8, 0, 0, 0})), 3);
    bytes without_tag = changed(good, orientation_value - 8, {0x31, 0x01});  // another tag
    EXPECT_EQ(orientation_of(changed(without_tag, next_link, {8, 0, 0, 0})), 1);
}

// A 3 x 2 picture whose pixels are a to f:  a b c
//                                           d e f
TEST(orient_rows, each_orientation_turns_the_picture_as_it_says)
{
    const std::string stored = "abcdef";
    const struct {
        int orientation;
        std::uint32_t width, height;
        std::string shown;
    } cases[] = {
        {1, 3, 2, "abcdef"}, {2, 3, 2, "cbafed"}, {3, 3, 2, "fedcba"}, {4, 3, 2, "defabc"},
        {5, 2, 3, "adbecf"}, {6, 2, 3, "daebfc"}, {7, 2, 3, "fcebda"}, {8, 2, 3, "cfbead"},
    };
    bytes pixels;
    for (char label : stored) {
        pixels.push_back(std::uint8_t(label));
        pixels.push_back(std::uint8_t(label + 32));
        pixels.push_back(7);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const companions::picture_size size = companions::oriented_size({3, 2}, c.orientation);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        // A stored row at a time, as a band of one row.
        bytes out(pixels.size(), 0);
        for (std::uint32_t row = 0; row < 2; ++row)
            companions::orient_rows(std::span(pixels).subspan(std::size_t{row} * 9, 9), {3, 2}, c.orientation,
                                    row, 1, out);
        std::string shown;
        for (std::size_t i = 0; i < out.size(); i += 3) {
            EXPECT_EQ(out[i + 1], out[i] + 32);
            EXPECT_EQ(out[i + 2], 7);
            shown += static_cast<char>(out[i]);
        }
        EXPECT_EQ(shown, c.shown);
        bytes whole(pixels.size(), 0);
        companions::orient_rows(pixels, {3, 2}, c.orientation, 0, 2, whole);
        EXPECT_EQ(whole, out);
    }
}

// Where shown pixel (x, y) comes from in the stored picture, one pixel at a time.
bytes turned_by_model(const bytes& stored, companions::picture_size size, int orientation)
{
    const companions::picture_size shown = companions::oriented_size(size, orientation);
    const std::uint32_t w = size.width;
    const std::uint32_t h = size.height;
    bytes out;
    for (std::uint32_t y = 0; y < shown.height; ++y) {
        for (std::uint32_t x = 0; x < shown.width; ++x) {
            const std::uint32_t coordinates[9][2] = {{x, y},         {x, y},         {w - 1 - x, y},
                                                     {w - 1 - x, h - 1 - y}, {x, h - 1 - y}, {y, x},
                                                     {y, h - 1 - x}, {w - 1 - y, h - 1 - x}, {w - 1 - y, x}};
            const auto [sx, sy] = coordinates[orientation];
            const std::size_t at = (std::size_t{sy} * w + sx) * 3;
            out.insert(out.end(), stored.begin() + static_cast<std::ptrdiff_t>(at),
                       stored.begin() + static_cast<std::ptrdiff_t>(at + 3));
        }
    }
    return out;
}

// The model's picture with only stored rows [0, placed) in their places, the
// rest of it `guard` bytes.
bytes placed_by_model(const bytes& model, companions::picture_size size, int orientation,
                      std::uint32_t placed, std::uint8_t guard)
{
    const companions::picture_size shown = companions::oriented_size(size, orientation);
    bytes out(model.size(), guard);
    for (std::uint32_t y = 0; y < shown.height; ++y) {
        for (std::uint32_t x = 0; x < shown.width; ++x) {
            // The stored row shown pixel (x, y) comes from.
            const std::uint32_t same = y, flipped = size.height - 1 - y;
            const std::uint32_t turned = x, turned_flipped = size.height - 1 - x;
            const std::uint32_t rows[9] = {same,   same,           same,           flipped, flipped,
                                           turned, turned_flipped, turned_flipped, turned};
            if (rows[orientation] >= placed) continue;
            const std::size_t at = (std::size_t{y} * shown.width + x) * 3;
            std::copy_n(model.begin() + static_cast<std::ptrdiff_t>(at), 3,
                        out.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    return out;
}

// Every orientation on sizes of one row or column, primes, sizes that are no
// multiple of a band and a picture too wide for a band of 16 rows, placed in
// bands of every kind: the whole, a row, a band, and bands of uneven sizes.
// Each band is read from a room of its own size, so a read past it shows
// under the sanitizers, and the picture has guard bytes on both sides, which
// stay as they were. On the smaller sizes each band writes only its own rows'
// pixels: all other pixels keep their guard bytes until their own band.
TEST(orient_rows, every_orientation_and_band_matches_a_pixel_by_pixel_model)
{
    const companions::picture_size sizes[] = {{1, 1},    {1, 2},    {2, 1},      {1, 200},
                                              {200, 1},  {2, 2},    {64, 64},    {65, 129},
                                              {67, 131}, {131, 67}, {100, 6007}, {30000, 5}};
    constexpr std::uint8_t guard = 0xA5;
    constexpr std::size_t guard_bytes = 8;
    for (const auto size : sizes) {
        const bytes whole_file = testing_support::make_picture(static_cast<std::uint16_t>(size.width),
                                                               static_cast<std::uint16_t>(size.height),
                                                               size.width * 7 + size.height);
        const bytes stored(whole_file.begin() + 4, whole_file.end());
        const std::size_t stored_row_bytes = std::size_t{size.width} * 3;
        const std::uint32_t band = companions::orient_band_rows(size);
        const std::vector<std::pair<std::string, std::vector<std::uint32_t>>> band_kinds{
            {"whole", {size.height}},
            {"rows", {1}},
            {"bands", {band}},
            {"uneven", {1, 7, band - 1 > 0 ? band - 1 : 1, band + 1, 2 * band + 3}},
        };
        const bool check_each_band = std::size_t{size.width} * size.height <= 20000;
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const bytes expected = turned_by_model(stored, size, orientation);
            for (const auto& [kind, counts] : band_kinds) {
                SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) +
                             ", orientation " + std::to_string(orientation) + ", bands " + kind);
                bytes shown(guard_bytes + expected.size() + guard_bytes, guard);
                const std::span<std::uint8_t> picture =
                    std::span(shown).subspan(guard_bytes, expected.size());
                std::size_t next = 0;
                for (std::uint32_t row = 0; row < size.height; next = (next + 1) % counts.size()) {
                    const std::uint32_t count = std::min(counts[next], size.height - row);
                    const bytes one_band(
                        stored.begin() + static_cast<std::ptrdiff_t>(row * stored_row_bytes),
                        stored.begin() + static_cast<std::ptrdiff_t>((row + count) * stored_row_bytes));
                    companions::orient_rows(one_band, size, orientation, row, count, picture);
                    row += count;
                    if (check_each_band) {
                        EXPECT_TRUE(
                            std::equal(picture.begin(), picture.end(),
                                       placed_by_model(expected, size, orientation, row, guard).begin()))
                            << "through stored row " << row;
                    }
                }
                EXPECT_TRUE(std::all_of(shown.begin(), shown.begin() + guard_bytes, [](std::uint8_t b) {
                    return b == guard;
                })) << "before the picture";
                EXPECT_TRUE(std::all_of(shown.end() - guard_bytes, shown.end(), [](std::uint8_t b) {
                    return b == guard;
                })) << "past the picture";
                EXPECT_TRUE(std::equal(picture.begin(), picture.end(), expected.begin()));
            }
        }
    }
}

// The band the decoder fills: within a MiB whatever the width.
TEST(orient_rows, a_band_stays_within_a_mib)
{
    for (const std::uint32_t width : {1u, 4000u, 6000u, 65535u}) {
        const std::uint32_t band = companions::orient_band_rows({width, 10});
        EXPECT_GE(band, 1u);
        EXPECT_LE(std::size_t{band} * width * 3, std::size_t{1} << 20) << width;
    }
}

}  // namespace
