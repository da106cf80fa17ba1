// png2pic on damaged and cut files: damage in the chunks the picture is made
// of, libpng's own finds and what it lets pass or calls benign, and a file cut
// anywhere. One line, status 1, and only whole rows of the picture before the
// damage. Damage in a chunk png2pic has no use for refuses nothing.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/damaged_files.h"
#include "tests/support/png_files.h"
#include "tests/support/programs.h"
#include "tests/support/read_errors.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// Four pixels a row, three rows, each row behind its filter byte (none).
bytes filtered_rows(const std::vector<bytes>& rows)
{
    bytes data;
    for (const bytes& row : rows) {
        data.push_back(0);
        data.insert(data.end(), row.begin(), row.end());
    }
    return data;
}

const png_chunk two_colours{"PLTE", {10, 20, 30, 200, 100, 50}};
const bytes indices = filtered_rows({{0, 1, 0, 1}, {1, 1, 0, 0}, {0, 0, 1, 1}});
const bytes rgb_rows = filtered_rows({bytes(12, 7), bytes(12, 8), bytes(12, 9)});

bytes palette_picture(const bytes& rows)
{
    bytes picture = pic_header_bytes(4, 3);
    const std::array<bytes, 2> colours{bytes{10, 20, 30}, bytes{200, 100, 50}};
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (at % 5 == 0) continue;
        const bytes& colour = colours[rows[at] & 1];
        picture.insert(picture.end(), colour.begin(), colour.end());
    }
    return picture;
}

const bytes rgb_picture =
    concat(pic_header_bytes(4, 3), concat(bytes(12, 7), concat(bytes(12, 8), bytes(12, 9))));

struct damage_case {
    std::string title;
    bytes input;
    std::string err;
    std::optional<bytes> intact =
        std::nullopt;  // the picture whose first rows may be left; none: no out picture
};

void PrintTo(const damage_case& c, std::ostream* os)
{
    *os << c.title;
}

class png_damage : public damaged_file_test, public ::testing::WithParamInterface<damage_case> {};

TEST_P(png_damage, one_line_status_1_and_only_rows_before_the_damage)
{
    const damage_case& c = GetParam();
    put("in.png", c.input);
    const bytes out = expect_both_runs_fail(png2pic, "in.png", "png2pic: " + c.err + "\n");
    EXPECT_EQ(get("in.png"), c.input);
    if (!c.intact) {
        EXPECT_EQ(out, bytes{});
        return;
    }
    expect_whole_rows(out, *c.intact, 12, c.intact->size());
}

bytes with_index(bytes rows, std::size_t at, std::uint8_t index)
{
    rows[at] = index;
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    cases, png_damage,
    ::testing::Values(damage_case{"palette_index_beyond_the_palette",
                                  assemble_png(4, 3, 8, PNG_COLOR_TYPE_PALETTE, {two_colours},
                                               zlib_stream(with_index(indices, 7, 2))),
                                  "in.png is corrupt: a palette index beyond the 2 colours of the palette",
                                  palette_picture(indices)},
                      damage_case{"image_data_to_spare",
                                  assemble_png(4, 3, 8, PNG_COLOR_TYPE_RGB, {},
                                               zlib_stream(concat(rgb_rows, bytes(500, 0)))),
                                  "in.png is corrupt: IDAT: Too much image data", rgb_picture},
                      damage_case{"junk_after_the_zlib_stream",
                                  assemble_png(4, 3, 8, PNG_COLOR_TYPE_RGB, {},
                                               concat(zlib_stream(rgb_rows), to_bytes("junk"))),
                                  "in.png is corrupt: IDAT: Extra compressed data", rgb_picture},
                      damage_case{"transparency_longer_than_the_palette",
                                  assemble_png(4, 3, 8, PNG_COLOR_TYPE_PALETTE,
                                               {two_colours, {"tRNS", {0, 128, 255}}}, zlib_stream(indices)),
                                  "in.png is corrupt: tRNS: invalid"}),
    [](const auto& info) { return info.param.title; });

// The zlib stream in IDAT chunks of one byte each: libpng reads only one more
// chunk for the stream's end once the rows are in, and leaves the rest of it
// for the end chunks. A valid file all the same.
TEST_F(png_damage, a_zlib_stream_in_chunks_of_one_byte_is_taken)
{
    const bytes gray_row{0, 100, 200, 255};
    bytes file = assemble_png(4, 3, 8, PNG_COLOR_TYPE_GRAY, {}, {});
    const bytes stream = zlib_stream(filtered_rows({gray_row, gray_row, gray_row}));
    const std::size_t idat = chunk_offset(file, "IDAT");
    file.erase(file.begin() + static_cast<std::ptrdiff_t>(idat),
               file.begin() + static_cast<std::ptrdiff_t>(idat + 12));
    for (std::size_t i = stream.size(); i-- > 0;) {
        const bytes chunk{0, 0, 0, 1, 'I', 'D', 'A', 'T', stream[i], 0, 0, 0, 0};
        file.insert(file.begin() + static_cast<std::ptrdiff_t>(idat), chunk.begin(), chunk.end());
        fix_crc(file, idat);
    }
    bytes picture = pic_header_bytes(4, 3);
    for (int row = 0; row < 3; ++row)
        for (const std::uint8_t value : gray_row) picture.insert(picture.end(), 3, value);
    put("in.png", file);
    expect_run(run(png2pic, {"in.png", "out.pic"}), "", picture);
}

// Colour space and text chunks are passed over unread: a bad value in one
// leaves the picture as it is.
TEST_F(png_damage, bad_values_in_chunks_it_does_not_use_are_no_refusal)
{
    const bytes file = assemble_png(4, 3, 8, PNG_COLOR_TYPE_RGB,
                                    {{"gAMA", bytes(4, 0)},
                                     {"cHRM", bytes(32, 0)},
                                     {"sRGB", {9}},
                                     {"iCCP", to_bytes("x")},
                                     {"pHYs", {1}}},
                                    zlib_stream(rgb_rows));
    put("in.png", file);
    expect_run(run(png2pic, {"in.png", "out.pic"}), "", rgb_picture);
    const bytes palette_file =
        assemble_png(4, 3, 8, PNG_COLOR_TYPE_PALETTE, {two_colours, {"tRNS", {0, 128}}, {"bKGD", {7}}},
                     zlib_stream(indices));
    put("in.png", palette_file);
    expect_run(run(png2pic, {"in.png", "out.pic"}), "", palette_picture(indices));
}

// /proc/self/mem and a folder as standard input are POSIX's own.
class png_read_errors : public posix_only<> {};

TEST_F(png_read_errors, are_named_as_such)
{
    for (const std::string& program : {png2pic, pic2png}) expect_read_errors_said(program, folder_);
}

// A small RGB file, three rows, and its picture.
const bytes rgb_pic = make_picture(6, 3, 4);
const bytes rgb_png = rgb_png_of(rgb_pic);

// The IDAT chunk's compressed data damaged, its CRC made to match again.
bytes with_bad_compressed_data()
{
    bytes file = rgb_png;
    const std::size_t idat = chunk_offset(file, "IDAT");
    file[idat + 8 + 3] ^= 0xFF;
    fix_crc(file, idat);
    return file;
}

class png2pic_damage : public damaged_file_test {};

// A file cut anywhere fails; the rows decoded before the cut stay written,
// never more, and never as a success.
TEST_F(png2pic_damage, every_cut_of_the_file_fails_keeping_whole_rows)
{
    expect_every_cut_fails(png2pic, "in.png", rgb_png, rgb_pic, 18, [](std::size_t length) {
        return length < 8 ? "png2pic: in.png is not a PNG file\n" : "png2pic: in.png is truncated\n";
    });
}

// A picture of many rows, whose pixels libpng writes in many IDAT chunks.
const bytes tall_pic = make_picture(300, 400, 8);
const bytes tall_png = rgb_png_of(tall_pic);

// Exactly the rows libpng decodes before the damage are written, each as it
// was, and the run fails all the same.
TEST_F(png2pic_damage, damaged_pixels_or_their_crc_fail_after_the_rows_before)
{
    const std::size_t idat_crc = crc_offset(rgb_png, chunk_offset(rgb_png, "IDAT"));
    struct damage {
        const char* title;
        bytes file;
        const bytes& picture;
        std::string err;
        bool some_rows = false;  // the damage comes after the first rows
    };
    const std::vector<damage> cases{
        {"compressed data", with_bad_compressed_data(), rgb_pic,
         "png2pic: in.png is corrupt: IDAT: invalid stored block lengths\n"},
        {"pixels' CRC", with_byte_flipped(rgb_png, idat_crc), rgb_pic,
         "png2pic: in.png is corrupt: IDAT: CRC error\n"},
        {"end's CRC", with_byte_flipped(rgb_png, rgb_png.size() - 2), rgb_pic,
         "png2pic: in.png is corrupt: IEND: CRC error\n"},
        {"CRC of a later chunk of pixels",
         with_byte_flipped(tall_png, crc_offset(tall_png, chunk_offset(tall_png, "IDAT", 20))), tall_pic,
         "png2pic: in.png is corrupt: IDAT: CRC error\n", true},
        {"a cut in the pixels", first_bytes(tall_png, tall_png.size() / 2), tall_pic,
         "png2pic: in.png is truncated\n", true}};
    for (const damage& c : cases) {
        SCOPED_TRACE(c.title);
        put("in.png", c.file);
        const bytes out = expect_both_runs_fail(png2pic, "in.png", c.err);
        const std::uint32_t rows = rows_decoded(c.file);
        const std::size_t row_bytes = (c.picture.size() - 4) / (c.picture[2] | c.picture[3] << 8);
        if (c.some_rows) {
            EXPECT_GT(rows, 0u) << "the case shows nothing";
        }
        EXPECT_EQ(out, first_bytes(c.picture, 4 + rows * row_bytes));
    }
}

}  // namespace
