// The scaled pictures against a model of each filter written in double
// precision with the C library's sine: every byte within 1 of it, over sizes,
// factors up and down, every filter, colour and mask pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "companions/picscale/picture_scaler.h"

namespace {

using companions::filter_kind;

// Every case draws a picture with test_picture, scales it twice and compares the two results byte
// by byte. scaled feeds the rows to companions::picture_scaler from the top down and gathers what
// its callback hands back. model_scale does the same job slowly and plainly: model_weights builds
// a full table of weights for each axis, the rows are filtered first, then the columns, and
// rounding happens once at the end. The model takes nothing from the library but filter_kind, so a
// mistake in the library's weights cannot repeat itself in the expected bytes.
constexpr double pi = 3.14159265358979323846;

// Zero needs its own answer: 0 / 0 would give NaN, which the total in model_weights would spread
// over all the weights of that output pixel.
double sinc(double x)
{
    return x == 0 ? 1 : std::sin(pi * x) / (pi * x);
}

// x is a distance from the centre in the filter's own units, already divided by the widening. The
// result is not normalised; model_weights sees to that.
double model_filter(filter_kind filter, double x)
{
    const double a = std::fabs(x);
    // With both at 1/3 the two cubic pieces meet at 1/18 where a = 1, and the second falls to 0 at
    // a = 2. At one scale the weights are 1/18, 8/9, 1/18.
    const double b = 1.0 / 3, c = 1.0 / 3;
    switch (filter) {
        case filter_kind::lanczos3:
            return a < 3 ? sinc(x) * sinc(x / 3) : 0;
        case filter_kind::mitchell:
            if (a < 1)
                return ((12 - 9 * b - 6 * c) * a * a * a + (-18 + 12 * b + 6 * c) * a * a + (6 - 2 * b)) / 6;
            if (a < 2)
                return ((-b - 6 * c) * a * a * a + (6 * b + 30 * c) * a * a + (-12 * b - 48 * c) * a +
                        (8 * b + 24 * c)) /
                       6;
            return 0;
        case filter_kind::linear:
            return a < 1 ? 1 - a : 0;
        case filter_kind::box:
            return x > -0.5 && x <= 0.5 ? 1 : 0;
        case filter_kind::nearest:
            return 0;
    }
    return 0;
}

// For each output pixel, the weight of every source pixel (most are 0).
std::vector<std::vector<double>> model_weights(filter_kind filter, int from, int to)
{
    std::vector<std::vector<double>> weights(to, std::vector<double>(from, 0.0));
    const double scale = double(from) / to;
    // Shrinking stretches the filter so that no source pixel is skipped; enlarging leaves it at
    // its natural width, hence the floor of 1.
    const double widening = std::max(scale, 1.0);
    for (int i = 0; i < to; ++i) {
        // Pixels are measured from their middles: in 12 -> 4, output 0 has its centre at 0.5 * 3 -
        // 0.5 = 1, the middle of source pixels 0 to 2.
        const double centre = (i + 0.5) * scale - 0.5;
        if (filter == filter_kind::nearest) {
            weights[i][std::min(from - 1, int(std::floor(centre + 0.5)))] = 1;
            continue;
        }
        // 3 is the radius of lanczos3, the widest filter here. The spare 2 covers the fraction
        // that int(centre) drops; positions beyond a filter's reach just add 0.
        const int reach = int(std::ceil(3 * widening)) + 2;
        double total = 0;
        for (int j = int(centre) - reach; j <= int(centre) + reach; ++j) {
            // A box edge that falls on a pixel is decided in integers: (j - centre)
            // / widening, times 2 * to * widening.
            const long long edge = 2LL * to * j - (2LL * i + 1) * from + to;
            const long long half = std::max(from, to);
            const double w = filter == filter_kind::box ? (edge > -half && edge <= half ? 1.0 : 0.0)
                                                        : model_filter(filter, (j - centre) / widening);
            // Positions outside the picture fold onto its outermost pixel, which is why weights
            // are added up and not assigned.
            weights[i][std::clamp(j, 0, from - 1)] += w;
            total += w;
        }
        for (double& w : weights[i]) w /= total;
    }
    return weights;
}

struct model_case {
    int from_width, from_height, to_width, to_height;
};

std::vector<std::uint8_t> model_scale(filter_kind filter, const model_case& c, int channels,
                                      const std::vector<std::uint8_t>& in)
{
    const auto horizontal = model_weights(filter, c.from_width, c.to_width);
    const auto vertical = model_weights(filter, c.from_height, c.to_height);
    // Kept as doubles, neither rounded nor clamped, so overshoot from the row pass reaches the
    // column pass whole.
    std::vector<double> rows(std::size_t(c.from_height) * c.to_width * channels, 0.0);
    for (int y = 0; y < c.from_height; ++y)
        for (int i = 0; i < c.to_width; ++i)
            for (int ch = 0; ch < channels; ++ch) {
                double sum = 0;
                for (int x = 0; x < c.from_width; ++x)
                    sum += horizontal[i][x] * in[(std::size_t(y) * c.from_width + x) * channels + ch];
                rows[(std::size_t(y) * c.to_width + i) * channels + ch] = sum;
            }
    std::vector<std::uint8_t> out;
    for (int j = 0; j < c.to_height; ++j)
        for (int s = 0; s < c.to_width * channels; ++s) {
            double sum = 0;
            for (int y = 0; y < c.from_height; ++y)
                sum += vertical[j][y] * rows[std::size_t(y) * c.to_width * channels + s];
            // Halves round up, and overshoot is cut off: 254.5 gives 255, 260.3 gives 255, -4
            // gives 0.
            out.push_back(static_cast<std::uint8_t>(std::clamp(std::floor(sum + 0.5), 0.0, 255.0)));
        }
    return out;
}

std::vector<std::uint8_t> scaled(filter_kind filter, const model_case& c, int channels,
                                 const std::vector<std::uint8_t>& in)
{
    const auto horizontal =
        companions::split_weights(companions::make_axis_weights(filter, c.from_width, c.to_width), c.from_width);
    companions::picture_scaler scaler(filter, {std::uint32_t(c.from_width), std::uint32_t(c.from_height)},
                                      {std::uint32_t(c.to_width), std::uint32_t(c.to_height)}, channels,
                                      horizontal, {0, std::uint32_t(c.to_width)});
    std::vector<std::uint8_t> out;
    const std::size_t row = std::size_t(c.from_width) * channels;
    for (int y = 0; y < c.from_height; ++y) {
        // One call may complete no output row or more than one, so the bytes are appended as they
        // come. Nothing is called after the last source row: by then the whole picture must be
        // out.
        scaler.take_row(std::span(in).subspan(y * row, row), [&out](std::span<const std::uint8_t> done) {
            out.insert(out.end(), done.begin(), done.end());
        });
    }
    return out;
}

// Sharp edges and noise, where the negative lobes overshoot and rounding is
// held to 0..255, on smooth ramps.
std::vector<std::uint8_t> test_picture(const model_case& c, int channels)
{
    // Seeded from the size alone, so a failing case draws the same picture again.
    std::mt19937 generator(c.from_width * 7919 + c.from_height);
    std::vector<std::uint8_t> in;
    for (int y = 0; y < c.from_height; ++y)
        for (int x = 0; x < c.from_width; ++x)
            for (int ch = 0; ch < channels; ++ch) {
                const bool edge = (x / 5 + y / 3 + ch) % 4 == 0;
                // The max keeps a picture one pixel wide from dividing by zero.
                const int ramp = (x * 255 / std::max(1, c.from_width - 1) + y * 3 + ch * 40) % 256;
                in.push_back(static_cast<std::uint8_t>(x % 11 == 3 ? generator() % 256
                                                       : edge      ? 255 * (x % 2)
                                                                   : ramp));
            }
    return in;
}

const std::vector<model_case> model_cases{
    {1, 1, 1, 1},   {1, 1, 5, 3},     {6, 4, 3, 2},     {6, 4, 12, 8},    {7, 5, 3, 2},
    {7, 5, 23, 17}, {64, 48, 17, 13}, {30, 20, 91, 61}, {100, 1, 1, 100}, {1, 100, 100, 1},
    {300, 3, 7, 3}, {40, 30, 40, 30}, {97, 13, 96, 14}, {13, 97, 14, 96}, {200, 150, 50, 150},
    {3, 2, 250, 2}, {1000, 2, 3, 1}};

TEST(resample_model, every_byte_is_within_one_of_the_double_precision_model)
{
    for (const filter_kind filter : {filter_kind::lanczos3, filter_kind::mitchell, filter_kind::linear,
                                     filter_kind::box, filter_kind::nearest}) {
        for (const model_case& c : model_cases) {
            for (const int channels : {3, 1}) {
                SCOPED_TRACE("filter " + std::to_string(static_cast<int>(filter)) + ", " +
                             std::to_string(c.from_width) + " x " + std::to_string(c.from_height) + " -> " +
                             std::to_string(c.to_width) + " x " + std::to_string(c.to_height) + ", " +
                             std::to_string(channels) + " channels");
                const std::vector<std::uint8_t> in = test_picture(c, channels);
                const std::vector<std::uint8_t> ours = scaled(filter, c, channels, in);
                const std::vector<std::uint8_t> model = model_scale(filter, c, channels, in);
                // Must stop the test here, as the loop below indexes model by the size of ours.
                ASSERT_EQ(ours.size(), model.size());
                int worst = 0;
                for (std::size_t i = 0; i < ours.size(); ++i)
                    worst = std::max(worst, std::abs(ours[i] - model[i]));
                EXPECT_LE(worst, 1);
            }
        }
    }
}

// Nearest, and box when enlarging, copy source pixels: exact answers.
TEST(resample_model, nearest_and_whole_box_are_exact)
{
    const model_case c{12, 9, 4, 3};
    const std::vector<std::uint8_t> in = test_picture(c, 3);
    EXPECT_EQ(scaled(filter_kind::nearest, c, 3, in), model_scale(filter_kind::nearest, c, 3, in));
    // Each source pixel covers three outputs: centres -1/3, 0 and 1/3 all take pixel 0, under
    // nearest and box alike.
    const model_case up{5, 4, 15, 12};
    const std::vector<std::uint8_t> small = test_picture(up, 1);
    EXPECT_EQ(scaled(filter_kind::nearest, up, 1, small), model_scale(filter_kind::nearest, up, 1, small));
    EXPECT_EQ(scaled(filter_kind::box, up, 1, small), model_scale(filter_kind::box, up, 1, small));
}

}  // namespace
