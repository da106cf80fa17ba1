// The weights' rule: each output pixel's weights sum to exactly one, reach only
// where the filter does, and come from a sine that matches the library's.
#include "companions/picscale/resample_weights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using companions::filter_kind;

const std::vector<filter_kind> every_filter{filter_kind::lanczos3, filter_kind::mitchell, filter_kind::linear,
                                            filter_kind::box, filter_kind::nearest};

struct axis_size {
    std::uint32_t from;
    std::uint32_t to;
};
const std::vector<axis_size> axis_sizes{{1, 1},      {1, 9},     {9, 1},     {2, 3},         {3, 2},
                                        {7, 7},      {10, 4},    {4, 10},    {255, 97},      {1000, 999},
                                        {999, 1000}, {65535, 1}, {1, 65535}, {65535, 65534}, {4032, 640}};

TEST(resample_weights, every_output_pixel_sums_to_exactly_one_inside_the_source)
{
    for (const filter_kind filter : every_filter) {
        for (const auto& [from, to] : axis_sizes) {
            SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to) + ", filter " +
                         std::to_string(static_cast<int>(filter)));
            const companions::axis_weights axis = companions::make_axis_weights(filter, from, to);
            ASSERT_EQ(axis.size(), to);
            for (std::uint32_t i = 0; i < to; ++i) {
                ASSERT_GE(axis.count[i], 1u);
                ASSERT_LE(axis.first[i] + axis.count[i], from);
                ASSERT_LE(axis.count[i], axis.widest);
                std::int64_t sum = 0;
                for (std::uint32_t k = 0; k < axis.count[i]; ++k) sum += axis.weights[axis.offset[i] + k];
                ASSERT_EQ(sum, companions::weight_one) << "output pixel " << i;
                // The streaming relies on each pixel's run of source pixels moving forward.
                if (i > 0) {
                    ASSERT_GE(axis.first[i], axis.first[i - 1]);
                    ASSERT_GE(axis.first[i] + axis.count[i], axis.first[i - 1] + axis.count[i - 1]);
                }
            }
        }
    }
}

// The threads find where each output row's taps start and how many there are
// without making the weights: the same run as the weights have.
TEST(resample_weights, an_extent_without_weights_is_the_weights_run)
{
    for (const filter_kind filter : every_filter) {
        for (const auto& [from, to] : axis_sizes) {
            SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to) + ", filter " +
                         std::to_string(static_cast<int>(filter)));
            const companions::axis_weights axis = companions::make_axis_weights(filter, from, to);
            for (std::uint32_t i = 0; i < to; ++i) {
                const companions::pixel_extent extent = companions::extent_of_pixel(filter, from, to, i);
                ASSERT_EQ(extent.first, axis.first[i]) << "output pixel " << i;
                ASSERT_EQ(extent.count, axis.count[i]) << "output pixel " << i;
            }
        }
    }
}

// 65535 -> 1 spreads lanczos3 over the whole axis: each weight is a sliver of
// one that 2^-24 units still tell apart.
TEST(resample_weights, the_widest_shrink_keeps_every_weight_within_a_unit_of_its_share)
{
    const companions::axis_weights axis = companions::make_axis_weights(filter_kind::linear, 65535, 1);
    ASSERT_EQ(axis.count[0], 65535u);
    // Linear over a reach of 65535 on each side of the centre 32767: weight
    // 1 - |j - 32767| / 65535 for j from -32767 to 98301, normalised; those
    // beyond the edges fold onto the outermost pixels.
    double total = 0;
    for (int j = 32767 - 65534; j <= 32767 + 65534; ++j) total += 1.0 - std::abs(j - 32767) / 65535.0;
    for (int j = 1; j < 65534; j += 997) {
        const double share = (1.0 - std::abs(j - 32767) / 65535.0) / total * 16777216.0;
        EXPECT_NEAR(axis.weights[j], share, 1.0) << "source pixel " << j;
    }
}

TEST(resample_weights, nearest_takes_floor_of_the_centre_plus_a_half)
{
    // 2 -> 4: centres -0.25, 0.25, 0.75, 1.25 take 0, 0, 1, 1; 4 -> 2: centres
    // 0.5 and 2.5 are ties, which go to 1 and 3.
    const companions::axis_weights up = companions::make_axis_weights(filter_kind::nearest, 2, 4);
    EXPECT_EQ(up.first, (std::vector<std::uint32_t>{0, 0, 1, 1}));
    const companions::axis_weights down = companions::make_axis_weights(filter_kind::nearest, 4, 2);
    EXPECT_EQ(down.first, (std::vector<std::uint32_t>{1, 3}));
    // 3 -> 2: centres 0.25 and 1.75.
    EXPECT_EQ(companions::make_axis_weights(filter_kind::nearest, 3, 2).first,
              (std::vector<std::uint32_t>{0, 2}));
}

TEST(resample_weights, box_averages_whole_blocks_when_the_factor_is_whole)
{
    const companions::axis_weights axis = companions::make_axis_weights(filter_kind::box, 12, 4);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(axis.first[i], 3 * i);
        ASSERT_EQ(axis.count[i], 3u);
    }
    // A third is no whole number of units: the running sums round to 5592405, 11184811, 2^24.
    EXPECT_EQ(std::vector<std::int32_t>(axis.weights.begin(), axis.weights.begin() + 3),
              (std::vector<std::int32_t>{5592405, 5592406, 5592405}));
}

// Mitchell's cubic (B = 1/3) blurs even at one scale; the others interpolate.
TEST(resample_weights, filters_at_one_scale_keep_the_picture)
{
    for (const filter_kind filter :
         {filter_kind::lanczos3, filter_kind::linear, filter_kind::box, filter_kind::nearest}) {
        const companions::axis_weights axis = companions::make_axis_weights(filter, 50, 50);
        for (std::uint32_t i = 0; i < 50; ++i) {
            for (std::uint32_t k = 0; k < axis.count[i]; ++k) {
                EXPECT_EQ(axis.weights[axis.offset[i] + k],
                          axis.first[i] + k == i ? companions::weight_one : 0);
            }
        }
    }
}

TEST(resample_weights, the_sine_matches_the_library)
{
    for (double x = -7.0; x <= 7.0; x += 0.0078125 + 1e-9) {
        EXPECT_NEAR(companions::sin_pi(x), std::sin(3.14159265358979323846 * x), 3e-15) << "x = " << x;
    }
    EXPECT_EQ(companions::sin_pi(0.0), 0.0);
    EXPECT_EQ(companions::sin_pi(2.0), 0.0);
    EXPECT_EQ(companions::sin_pi(0.5), 1.0);
}

TEST(resample_weights, filter_names)
{
    EXPECT_EQ(companions::filter_named("lanczos3"), filter_kind::lanczos3);
    EXPECT_EQ(companions::filter_named("mitchell"), filter_kind::mitchell);
    EXPECT_EQ(companions::filter_named("linear"), filter_kind::linear);
    EXPECT_EQ(companions::filter_named("box"), filter_kind::box);
    EXPECT_EQ(companions::filter_named("nearest"), filter_kind::nearest);
    EXPECT_FALSE(companions::filter_named("Lanczos"));
    EXPECT_FALSE(companions::filter_named(""));
}

}  // namespace
