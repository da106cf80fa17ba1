// jpeg2pic on damaged, cut, unsupported and costly files the test makes
// through libjpeg and byte patches: one line, status 1, and no picture but
// whole rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/damaged_files.h"
#include "tests/support/jpeg_files.h"
#include "tests/support/jpeg_kinds.h"
#include "tests/support/programs.h"
#include "tests/support/read_errors.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

const std::string cut_message = "jpeg2pic: in.jpg is corrupt: premature end of data segment\n";

std::string text_of(const bytes& content)
{
    return {content.begin(), content.end()};
}

bytes colour_scene(std::uint32_t width, std::uint32_t height)
{
    bytes samples;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (std::uint32_t c = 0; c < 3; ++c)
                samples.push_back(static_cast<std::uint8_t>((x * 7 + y * (3 + c) + (x * y) / 5) % 256));
    return samples;
}

bytes gray_scene(std::uint32_t width, std::uint32_t height)
{
    bytes samples;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            samples.push_back(static_cast<std::uint8_t>((x * 7 + y * 3 + (x * y) / 5) % 256));
    return samples;
}

// The scan's coded data kept up to `kept` bytes, then the end marker.
bytes with_scan_cut(const bytes& file, std::size_t kept)
{
    const std::size_t scan = jpeg_marker_offset(file, 0xDA);
    const std::size_t data = scan + 2 + (std::size_t{file[scan + 2]} << 8 | file[scan + 3]);
    bytes cut = first_bytes(file, data + kept);
    cut.insert(cut.end(), {0xFF, 0xD9});
    return cut;
}

// The first scan's coded data, up to the marker after it.
std::size_t scan_data_bytes(const bytes& file)
{
    const std::size_t scan = jpeg_marker_offset(file, 0xDA);
    const std::size_t data = scan + 2 + (std::size_t{file[scan + 2]} << 8 | file[scan + 3]);
    std::size_t end = data;
    while (!(file[end] == 0xFF && file[end + 1] != 0 && (file[end + 1] < 0xD0 || file[end + 1] > 0xD7)))
        ++end;
    return end - data;
}

struct damage_case {
    std::string title;
    bytes input;
    std::string err;
    // The picture of the file before it was cut, whose first rows the run may
    // leave; none when it is refused before any output is made.
    std::optional<bytes> intact = std::nullopt;
};

void PrintTo(const damage_case& c, std::ostream* os)
{
    *os << c.title;
}

class jpeg_damage : public damaged_file_test, public ::testing::WithParamInterface<damage_case> {};

// Whatever a cut file's run wrote is whole rows of the intact file's picture:
// none of the rows made up from the missing data.
TEST_P(jpeg_damage, one_line_status_1_and_nothing_made_up)
{
    const damage_case& c = GetParam();
    put("in.jpg", c.input);
    const bytes out = expect_both_runs_fail(jpeg2pic, "in.jpg", c.err);
    EXPECT_EQ(get("in.jpg"), c.input);
    if (!c.intact) {
        EXPECT_EQ(out, bytes{});
        return;
    }
    expect_whole_rows(out, *c.intact, 48, c.intact->size() / 4);
}

// A tall gray file: 150 rows of blocks, so that a cut leaves most of them.
const bytes tall_huffman = encode_jpeg(jpeg_kind::gray, 16, 1200, gray_scene(16, 1200));
const bytes tall_arithmetic = encode_jpeg(jpeg_kind::arithmetic_gray, 16, 1200, gray_scene(16, 1200));
const bytes tall_progressive =
    encode_jpeg(jpeg_kind::arithmetic_progressive, 16, 2400, colour_scene(16, 2400));
const bytes small_colour = encode_jpeg(jpeg_kind::baseline, 40, 24, bytes(40 * 24 * 3, 90));

bytes with_byte(bytes file, std::size_t offset, std::uint8_t value)
{
    file[offset] = value;
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    cases, jpeg_damage,
    ::testing::Values(
        damage_case{"huffman_scan_cut", with_scan_cut(tall_huffman, scan_data_bytes(tall_huffman) / 8),
                    cut_message, decode_jpeg_as_pic(tall_huffman)},
        damage_case{"arithmetic_scan_cut",
                    with_scan_cut(tall_arithmetic, scan_data_bytes(tall_arithmetic) / 8), cut_message,
                    decode_jpeg_as_pic(tall_arithmetic)},
        // Refused while its scans are taken in, before any output is made.
        damage_case{"arithmetic_progressive_first_scan_cut",
                    with_scan_cut(tall_progressive, scan_data_bytes(tall_progressive) / 8), cut_message},
        damage_case{"huffman_scan_data_missing", with_scan_cut(tall_huffman, 0), cut_message,
                    decode_jpeg_as_pic(tall_huffman)},
        damage_case{"arithmetic_scan_data_missing", with_scan_cut(tall_arithmetic, 0), cut_message,
                    decode_jpeg_as_pic(tall_arithmetic)},
        damage_case{"precision_12", with_byte(small_colour, jpeg_marker_offset(small_colour, 0xC0) + 4, 12),
                    "jpeg2pic: in.jpg: 12-bit JPEG files are not supported\n"},
        // Only 8 and 12 bits are valid where blocks are coded: the others are damage.
        damage_case{"precision_7", with_byte(small_colour, jpeg_marker_offset(small_colour, 0xC0) + 4, 7),
                    "jpeg2pic: in.jpg is corrupt: a sample precision of 7 bits\n"},
        damage_case{"precision_0", with_byte(small_colour, jpeg_marker_offset(small_colour, 0xC0) + 4, 0),
                    "jpeg2pic: in.jpg is corrupt: a sample precision of 0 bits\n"},
        damage_case{"lossless", with_byte(small_colour, jpeg_marker_offset(small_colour, 0xC0) + 1, 0xC3),
                    "jpeg2pic: in.jpg: lossless JPEG files are not supported\n"},
        damage_case{"hierarchical", with_byte(small_colour, jpeg_marker_offset(small_colour, 0xC0) + 1, 0xC5),
                    "jpeg2pic: in.jpg: hierarchical JPEG files are not supported\n"},
        damage_case{"baseline_scan_per_colour_above_the_bound",
                    with_jpeg_size(encode_jpeg(jpeg_kind::scan_per_colour, 16, 16, bytes(16 * 16 * 3, 90)),
                                   30000, 30000),
                    "jpeg2pic: in.jpg: JPEG files of several scans that need more than 512 MiB to decode are "
                    "not supported\n"},
        // 65500 x 65500 holds 8.6 GB of coefficients a colour: past what a 32-bit size counts.
        damage_case{"baseline_scan_per_colour_of_the_largest_size",
                    with_jpeg_size(encode_jpeg(jpeg_kind::scan_per_colour, 16, 16, bytes(16 * 16 * 3, 90)),
                                   65500, 65500),
                    "jpeg2pic: in.jpg: JPEG files of several scans that need more than 512 MiB to decode are "
                    "not supported\n"},
        damage_case{
            "progressive_of_the_largest_size",
            with_jpeg_size(encode_jpeg(jpeg_kind::progressive, 16, 16, bytes(16 * 16 * 3, 90)), 65500, 65500),
            "jpeg2pic: in.jpg: JPEG files of several scans that need more than 512 MiB to decode are "
            "not supported\n"},
        damage_case{
            "scans_above_the_limit", encode_jpeg_of_many_scans(32, 32, gray_scene(32, 32), 4),
            "jpeg2pic: in.jpg: JPEG files of more than 300 scans are not supported; this one has 316\n"},
        // Restart markers stand alone: none of the eight is read as a segment
        // whose length would pass scans by uncounted.
        damage_case{
            "scans_above_the_limit_with_restart_markers",
            encode_jpeg_of_many_scans(32, 32, gray_scene(32, 32), 4, 1),
            "jpeg2pic: in.jpg: JPEG files of more than 300 scans are not supported; this one has 316\n"},
        damage_case{
            "scans_above_the_limit_of_a_large_picture",
            with_jpeg_size(encode_jpeg_of_many_scans(32, 32, gray_scene(32, 32), 4), 16000, 16000),
            "jpeg2pic: in.jpg: JPEG files of more than 300 scans are not supported; this one has 316\n"}),
    [](const auto& info) { return info.param.title; });

class jpeg_taken : public temp_folder_test {};

// Rows that change slowly from top to bottom: the high frequencies are zero
// in every block.
bytes smooth_scene(std::uint32_t width, std::uint32_t height)
{
    bytes samples;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width * 3; ++x)
            samples.push_back(static_cast<std::uint8_t>(y * 255 / height));
    return samples;
}

// The scans under the limit are decoded as the library decodes them; so is a
// flat arithmetic-coded picture, whose data ends early by the coding's own
// rule, within the rows the cut rule allows, and a smooth progressive one of
// 75 rows of blocks, whose scans of high frequencies end at once.
TEST_F(jpeg_taken, many_scans_under_the_limit_and_a_flat_arithmetic_picture)
{
    for (const bytes& file :
         {encode_jpeg_of_many_scans(32, 32, gray_scene(32, 32), 3),
          encode_jpeg_of_many_scans(32, 32, gray_scene(32, 32), 3, 1),
          encode_jpeg(jpeg_kind::arithmetic, 256, 256, bytes(256 * 256 * 3, 128)),
          encode_jpeg(jpeg_kind::arithmetic_progressive, 16, 1200, smooth_scene(16, 1200))}) {
        put("in.jpg", file);
        expect_run(run(jpeg2pic, {"in.jpg", "out.pic"}), "", decode_jpeg_as_pic(file));
        std::filesystem::remove(path("out.pic"));
    }
}

// A flat picture of 64 x 48 (211 bytes, arithmetic-coded) that says 65500 x
// 65500: the data ends at once, and the run must end there too rather than
// make up 12.9 GB. So must one that says 21858 x 65499, whose rows pass 4 GiB
// by less than a row: counted in a 32-bit size_t, the bytes left would be no
// whole row, written again and again. Standard output is a pipe cut
// at 64 MB, so that a run that goes on cannot fill the disk.
TEST_F(jpeg_taken, a_small_file_that_claims_a_huge_picture_ends_at_once)
{
    for (jpeg_kind kind : {jpeg_kind::baseline, jpeg_kind::arithmetic}) {
        const bytes small = encode_jpeg(kind, 64, 48, bytes(64 * 48 * 3, 90));
        for (const auto& [width, height] :
             {std::pair<std::uint16_t, std::uint16_t>{65500, 65500}, {21858, 65499}}) {
            put("in.jpg", with_jpeg_size(small, width, height));
            const std::string command =
                "{ \"$0\" in.jpg 2>err.txt; echo $? > status.txt; } | head -c 64000000 | wc -c > size.txt";
            ASSERT_EQ(run("/bin/sh", {"-c", command, jpeg2pic}).exit_status, 0);
            EXPECT_EQ(printed_lines(text_of(get("err.txt")), "err.txt"), cut_message) << width << " x " << height;
            EXPECT_EQ(text_of(get("status.txt")), "1\n");
            EXPECT_LT(std::stoull(text_of(get("size.txt"))), 4u + std::uint64_t{width} * 3 * 32)
                << "rows made up";
        }
    }
}

// /proc/self/mem and a folder as standard input are POSIX's own.
class jpeg_read_errors : public posix_only<> {};

TEST_F(jpeg_read_errors, are_named_as_such)
{
    expect_read_errors_said(jpeg2pic, folder_);
}

class jpeg2pic_damage : public damaged_file_test {};

const bytes small_jpeg = encode_jpeg(jpeg_kind::baseline, 40, 24, scene(40, 24, 3));

// A gray file keeps the cuts few (one set of tables) and its rows many.
TEST_F(jpeg2pic_damage, every_cut_of_the_file_fails_keeping_whole_rows)
{
    const bytes file = encode_jpeg(jpeg_kind::gray, 16, 32, scene(16, 32, 1));
    expect_every_cut_fails(
        jpeg2pic, "in.jpg", file, decode_jpeg_as_pic(file), 16 * 3, [](std::size_t length) {
            return length == 0 ? "jpeg2pic: in.jpg is not a JPEG file\n" : "jpeg2pic: in.jpg is truncated\n";
        });
}

// An end marker in the middle of the scan data, where the library finds the
// data missing: one line, exit 1. (Damage that still decodes, the library
// cannot see.)
TEST_F(jpeg2pic_damage, damaged_data_is_one_line_and_status_1)
{
    const std::size_t scan = jpeg_marker_offset(small_jpeg, 0xDA);
    for (std::size_t at = scan + 14; at < small_jpeg.size() - 100; at += 37) {
        bytes file = small_jpeg;
        file[at] = 0xFF;
        file[at + 1] = 0xD9;  // an end marker in the middle of the data
        put("in.jpg", file);
        const program_result result = run(jpeg2pic, {"in.jpg", "out.pic"});
        EXPECT_EQ(result.exit_status, 1) << at;
        EXPECT_EQ(result.err.rfind("jpeg2pic: in.jpg is corrupt: ", 0), 0u) << result.err;
        EXPECT_EQ(result.err.find("orrupt", 30), std::string::npos) << "the word once: " << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

}  // namespace
