#include "companions/jpeg/jpeg_scans.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using companions::jpeg_codec::count_scans;
using companions::jpeg_codec::memory_left_after_holding;
using bytes = std::vector<std::uint8_t>;

// A marker segment: FF, its code, a length that counts itself, the payload.
bytes segment(std::uint8_t code, const bytes& payload)
{
    const std::size_t length = payload.size() + 2;
    bytes out = payload;
    out.insert(out.begin(), {0xFF, code, static_cast<std::uint8_t>(length >> 8),
                             static_cast<std::uint8_t>(length & 0xFF)});
    return out;
}

bytes join(const std::vector<bytes>& parts)
{
    bytes out;
    for (const bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

const bytes coded{0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56};  // a stuffed FF and a restart marker
const bytes scan_header = segment(0xDA, {1, 1, 0, 0, 63, 0});
const bytes end{0xFF, 0xD9};

TEST(scan_count, one_for_the_first_and_one_for_each_start_of_scan_up_to_the_end)
{
    struct scan_case {
        std::string title;
        bytes data;
        std::size_t scans;
    };
    const std::vector<scan_case> cases{
        {"one_scan", join({coded, end}), 1},
        {"three_scans_with_tables_between",
         join({coded, segment(0xC4, {0, 1, 2}), scan_header, coded, segment(0xDD, {0, 4}), scan_header, coded,
               end}),
         3},
        // Bytes of a start-of-scan marker inside a comment or a table are not one.
        {"marker_bytes_inside_segments",
         join({coded, segment(0xFE, {0xFF, 0xDA, 0, 4}), segment(0xC4, {0xFF, 0xDA}), scan_header, coded,
               end}),
         2},
        {"fill_bytes_before_a_marker", join({coded, {0xFF, 0xFF, 0xFF}, scan_header, coded, end}), 2},
        {"nothing_after_the_end_counts", join({coded, end, scan_header, coded}), 1},
        {"cut_in_a_segment_length", join({coded, scan_header, {0xFF, 0xDA, 0x00}}), 2},
        {"no_end_marker", join({coded, scan_header, coded}), 2},
        {"empty", {}, 1},
    };
    for (const scan_case& c : cases) EXPECT_EQ(count_scans(c.data), c.scans) << c.title;
}

// A file that fills the bound alone leaves the library no bound at all if
// handed 0, so it is refused rather than given what is left.
TEST(held_file_bound, what_is_left_for_the_coefficients_is_never_zero)
{
    EXPECT_EQ(memory_left_after_holding(0, 1000), 1000);
    EXPECT_EQ(memory_left_after_holding(999, 1000), 1);
    EXPECT_EQ(memory_left_after_holding(1000, 1000), std::nullopt);
    EXPECT_EQ(memory_left_after_holding(1001, 1000), std::nullopt);
}

}  // namespace
