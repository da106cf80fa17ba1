// Every form of the resampling kernels gives the bytes and sums of the
// portable one, at every length's tail and at the sums' extremes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "companions/picscale/resample_kernel.h"

namespace {

using companions::filter_kind;

std::vector<std::uint8_t> random_bytes(std::size_t count, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
    return bytes;
}

// Rows of horizontal sums: random ones and the extremes that a row of 0 and
// 255 under the negative lobes can reach.
std::vector<std::vector<std::int64_t>> sum_rows(std::size_t samples, int count, std::uint32_t seed)
{
    std::vector<std::vector<std::int64_t>> rows;
    std::mt19937 generator(seed);
    for (int r = 0; r < count; ++r) {
        std::vector<std::int64_t> row(samples);
        for (auto& sum : row) {
            const int kind = static_cast<int>(generator() % 4);
            // Within the bounds a real sum keeps: -2^33 .. 2^34.
            sum = kind == 0   ? -(std::int64_t{1} << 33)
                  : kind == 1 ? (std::int64_t{1} << 34) - 1
                              : static_cast<std::int64_t>(generator() % (255u << 24));
        }
        rows.push_back(row);
    }
    return rows;
}

// The exact sums that the weights give, in 64-bit products: what the split
// halves and their 32-bit lanes must add up to.
std::vector<std::int64_t> exact_sums(const companions::axis_weights& axis, int channels,
                                     const std::vector<std::uint8_t>& in)
{
    std::vector<std::int64_t> sums(axis.size() * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < axis.size(); ++i) {
        for (std::uint32_t k = 0; k < axis.count[i]; ++k) {
            for (int c = 0; c < channels; ++c)
                sums[i * channels + c] += std::int64_t{in[(axis.first[i] + k) * channels + c]} *
                                          axis.weights[axis.offset[i] + k];
        }
    }
    return sums;
}

// Every form, over the whole row and over slices of its output pixels, gives
// the exact sums: rows narrower than a group of taps, a group moved left at the row's
// end, and pixels of more taps than one 32-bit lane may add (4000 to 1).
TEST(resample_forms, horizontal_sums_are_exact)
{
    const auto forms = pic::runnable_forms(companions::horizontal_sums.forms);
    for (const int channels : {1, 3}) {
        for (const filter_kind filter : {filter_kind::lanczos3, filter_kind::mitchell, filter_kind::linear,
                                         filter_kind::box, filter_kind::nearest}) {
            for (const auto& [from, to] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                     {1, 7}, {2, 1}, {3, 2}, {13, 5}, {5, 13}, {100, 33}, {33, 100}, {4000, 9}, {9, 9}, {6000, 1}}) {
                const auto axis = companions::make_axis_weights(filter, from, to);
                const auto split = companions::split_weights(axis, from);
                // Every sample 255 where a weight is positive, 0 where negative,
                // makes the largest sums; random samples the rest.
                for (const bool extreme : {false, true}) {
                    auto in = random_bytes(std::size_t{from} * channels, from * 31 + to);
                    if (extreme) std::fill(in.begin(), in.end(), std::uint8_t{255});
                    const std::vector<std::int64_t> expected = exact_sums(axis, channels, in);
                    for (const auto& [name, form] : forms) {
                        SCOPED_TRACE(std::string(name) + ", " + std::to_string(channels) + " channels, " +
                                     std::to_string(from) + " -> " + std::to_string(to));
                        std::vector<std::int64_t> out(expected.size(), -1);
                        form(split, 0, channels, in, out);
                        EXPECT_EQ(out, expected);
                        // Pixels 1 to to - 2, as a slice of a thread's.
                        if (to > 2) {
                            std::vector<std::int64_t> slice(std::size_t{to - 2} * channels, -1);
                            form(split, 1, channels, in, slice);
                            EXPECT_TRUE(std::equal(slice.begin(), slice.end(), expected.begin() + channels));
                        }
                    }
                }
            }
        }
    }
}

// Every slice of output pixels, from any first pixel to any last: the forms
// take pixels in pairs, so a slice may start or end inside one, hold an odd
// last pixel with no partner, or pair pixels of different numbers of groups
// of taps (8 and 9 taps in 40 -> 30 and 75 -> 10).
TEST(resample_forms, every_slice_of_paired_pixels_is_exact)
{
    struct shape {
        filter_kind filter;
        std::uint32_t from;
        std::uint32_t to;
    };
    const std::vector<shape> shapes{{filter_kind::lanczos3, 40, 30}, {filter_kind::box, 75, 10},
                                    {filter_kind::mitchell, 23, 7},  {filter_kind::linear, 5, 11},
                                    {filter_kind::nearest, 9, 9},    {filter_kind::lanczos3, 17, 17}};
    const auto forms = pic::runnable_forms(companions::horizontal_sums.forms);
    for (const int channels : {1, 3}) {
        for (const shape& c : shapes) {
            const auto axis = companions::make_axis_weights(c.filter, c.from, c.to);
            const auto split = companions::split_weights(axis, c.from);
            const auto in = random_bytes(std::size_t{c.from} * channels, c.from * 7 + c.to);
            const std::vector<std::int64_t> expected = exact_sums(axis, channels, in);
            for (const auto& [name, form] : forms) {
                for (std::uint32_t first = 0; first < c.to; ++first) {
                    for (std::uint32_t count = 1; first + count <= c.to; ++count) {
                        SCOPED_TRACE(std::string(name) + ", " + std::to_string(channels) + " channels, " +
                                     std::to_string(c.from) + " -> " + std::to_string(c.to) + ", pixels " +
                                     std::to_string(first) + " to " + std::to_string(first + count - 1));
                        // One sum past each end, to show nothing is written there.
                        std::vector<std::int64_t> out((count + 2) * std::size_t(channels), -1);
                        form(split, first, channels, in,
                             std::span(out).subspan(std::size_t(channels), count * std::size_t(channels)));
                        ASSERT_TRUE(std::equal(out.begin() + channels, out.end() - channels,
                                               expected.begin() + first * channels));
                        ASSERT_TRUE(std::all_of(out.begin(), out.begin() + channels, [](auto v) { return v == -1; }));
                        ASSERT_TRUE(std::all_of(out.end() - channels, out.end(), [](auto v) { return v == -1; }));
                    }
                }
            }
        }
    }
}

// The vertical pass first: bytes added up at the source width, then the
// horizontal weights over those sums into bytes, which are those of the
// horizontal pass first.
TEST(resample_forms, either_order_gives_the_same_bytes)
{
    const auto axis = companions::make_axis_weights(filter_kind::lanczos3, 37, 11);
    const auto split = companions::split_weights(axis, 37);
    const std::vector<std::int32_t> weights{-500000, 9000000, 9000000, -722784};
    std::vector<std::vector<std::uint8_t>> rows;
    for (std::uint32_t r = 0; r < weights.size(); ++r) rows.push_back(random_bytes(37 * 3, 70 + r));
    std::vector<std::vector<std::int64_t>> horizontal(rows.size(), std::vector<std::int64_t>(11 * 3));
    std::vector<const std::int64_t*> pointers;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        companions::horizontal_sums_portable(split, 0, 3, rows[r], horizontal[r]);
        pointers.push_back(horizontal[r].data());
    }
    std::vector<std::uint8_t> horizontal_first(11 * 3);
    companions::vertical_bytes_portable(pointers, weights, horizontal_first);
    std::vector<std::int64_t> sums(37 * 3, 0);
    for (std::size_t r = 0; r < rows.size(); ++r) companions::vertical_add_bytes_portable(sums, rows[r], weights[r]);
    std::vector<std::uint8_t> vertical_first(11 * 3);
    companions::horizontal_bytes_portable(axis, 3, sums, vertical_first);
    EXPECT_EQ(vertical_first, horizontal_first);
}

TEST(resample_forms, vertical_sums_and_rounding_agree)
{
    const auto bytes_forms = pic::runnable_forms(companions::vertical_bytes.forms);
    const auto add_forms = pic::runnable_forms(companions::vertical_add.forms);
    const auto round_forms = pic::runnable_forms(companions::round_to_bytes.forms);
    for (const std::size_t samples : {1u, 15u, 16u, 17u, 33u, 100u}) {
        const auto rows = sum_rows(samples, 7, static_cast<std::uint32_t>(samples));
        std::vector<const std::int64_t*> pointers;
        for (const auto& row : rows) pointers.push_back(row.data());
        const std::vector<std::int32_t> weights{-600000,  3000000, 9000000, 6000000,
                                                -1000000, -822784, 1200000};
        std::vector<std::uint8_t> expected(samples);
        companions::vertical_bytes_portable(pointers, weights, expected);
        std::vector<std::int64_t> expected_sums(samples, 12345);
        for (std::size_t k = 0; k < rows.size(); ++k)
            companions::vertical_add_portable(expected_sums, rows[k], weights[k]);
        std::vector<std::uint8_t> expected_rounded(samples);
        companions::round_to_bytes_portable(expected_sums, expected_rounded);
        // The forms come in the same order for every kernel: portable, avx2, avx512.
        for (std::size_t f = 0; f < bytes_forms.size(); ++f) {
            SCOPED_TRACE(std::string(bytes_forms[f].first) + ", " + std::to_string(samples) + " samples");
            std::vector<std::uint8_t> out(samples);
            bytes_forms[f].second(pointers, weights, out);
            EXPECT_EQ(out, expected);
            std::vector<std::int64_t> sums(samples, 12345);
            for (std::size_t k = 0; k < rows.size(); ++k) add_forms[f].second(sums, rows[k], weights[k]);
            EXPECT_EQ(sums, expected_sums);
            round_forms[f].second(sums, out);
            EXPECT_EQ(out, expected_rounded);
        }
    }
}

// Halves round up, below 0 is 0 and above 255 is 255.
TEST(resample_forms, rounding_is_half_up_and_held_to_bytes)
{
    const std::int64_t unit = std::int64_t{1} << 48;
    const std::vector<std::int64_t> sums{
        0,          unit / 2 - 1, unit / 2,   unit * 7 + unit / 2,      -unit,        -1,
        255 * unit, 256 * unit,   unit * 300, 254 * unit + unit / 2,    unit / 2 + 1, 3 * unit,
        unit - 1,   -unit / 2,    1,          255 * unit + unit / 2 - 1};
    const std::vector<std::uint8_t> expected{0, 0, 1, 8, 0, 0, 255, 255, 255, 255, 1, 3, 1, 0, 0, 255};
    for (const auto& [name, form] : pic::runnable_forms(companions::round_to_bytes.forms)) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> out(sums.size());
        form(sums, out);
        EXPECT_EQ(out, expected);
    }
}

}  // namespace
