// Built with -ffp-contract=off: a fused multiply-add rounds once where the
// written expression rounds twice, which would change weights between
// processors and compilers.
#include "companions/picscale/resample_weights.h"

#include <algorithm>
#include <cmath>

namespace companions {

namespace {

constexpr double pi = 3.141592653589793238462643383279502884;

// Whether a tap at x (in filter units) is inside the filter's reach: an open
// interval, half-open for box so that each source pixel falls in one box.
bool reaches(filter_kind filter, double x)
{
    if (filter == filter_kind::box) return x > -0.5 && x <= 0.5;
    return std::fabs(x) < filter_support(filter);
}

// Whether source pixel j is a tap of output pixel i. Box is the one filter
// that jumps at its edges, so its edges are decided exactly: x = (j - centre) /
// widening in (-1/2, 1/2], times 2 * to * widening, is a comparison of integers.
bool reaches_tap(filter_kind filter, std::int64_t j, std::uint32_t i, std::uint32_t from, std::uint32_t to,
                 double x)
{
    if (filter != filter_kind::box) return reaches(filter, x);
    const std::int64_t half_width = std::max(from, to);
    const std::int64_t offset = 2 * std::int64_t{to} * j - (2 * std::int64_t{i} + 1) * from + to;
    return offset > -half_width && offset <= half_width;
}

// sin(y) for |y| <= pi/2 from its series to the y^21 term; the first term left
// out is below 2^-60 of the result. Written out term by term (the same
// products and sums, in Horner's order): as a loop that chose each term's sign,
// it took most of the time of making a row's weights.
double sin_series(double y)
{
    const double y2 = y * y;
    // (-1)^k / (2k+1)! from k = 10 down to 1.
    double sum = 1.0 / 51090942171709440000.0;
    sum = sum * y2 - 1.0 / 121645100408832000.0;
    sum = sum * y2 + 1.0 / 355687428096000.0;
    sum = sum * y2 - 1.0 / 1307674368000.0;
    sum = sum * y2 + 1.0 / 6227020800.0;
    sum = sum * y2 - 1.0 / 39916800.0;
    sum = sum * y2 + 1.0 / 362880.0;
    sum = sum * y2 - 1.0 / 5040.0;
    sum = sum * y2 + 1.0 / 120.0;
    sum = sum * y2 - 1.0 / 6.0;
    return y + y * y2 * sum;
}

// sin(pi x) / (pi x), 1 at 0.
double sinc(double x)
{
    if (x == 0.0) return 1.0;
    return sin_pi(x) / (pi * x);
}

// The source position of output pixel i's centre, from one exact quotient.
double centre_of(std::uint32_t i, std::uint32_t from, std::uint32_t to)
{
    const std::int64_t numerator = (2 * std::int64_t{i} + 1) * from - to;
    return static_cast<double>(numerator) / static_cast<double>(2 * std::int64_t{to});
}

}  // namespace

std::optional<filter_kind> filter_named(std::string_view name)
{
    for (const named_filter& filter : named_filters) {
        if (filter.name == name) return filter.kind;
    }
    return std::nullopt;
}

std::string filter_names()
{
    std::string names;
    for (const named_filter& filter : named_filters) {
        if (!names.empty()) names += ", ";
        names += filter.name;
    }
    return names;
}

double sin_pi(double x)
{
    // x = n + r with |r| <= 1/2 (exact: r is x's own low bits); sin(pi (n + r)) = (-1)^n sin(pi r).
    const double n = std::floor(x + 0.5);
    const double r = x - n;
    const double s = sin_series(pi * r);
    // n is even where half of it is whole (both exact).
    const double half = n * 0.5;
    return std::floor(half) == half ? s : -s;
}

double taps_a_pixel(filter_kind filter, std::uint32_t from, std::uint32_t to)
{
    const double widening = std::max(1.0, static_cast<double>(from) / static_cast<double>(to));
    const double taps = filter == filter_kind::nearest ? 1.0 : 2.0 * filter_support(filter) * widening + 1.0;
    return std::min(taps, static_cast<double>(from));
}

double filter_support(filter_kind filter)
{
    switch (filter) {
        case filter_kind::lanczos3:
            return 3.0;
        case filter_kind::mitchell:
            return 2.0;
        case filter_kind::linear:
            return 1.0;
        case filter_kind::box:
        case filter_kind::nearest:
            return 0.5;
    }
    return 0.0;
}

double filter_value(filter_kind filter, double x)
{
    if (!reaches(filter, x)) return 0.0;
    const double a = std::fabs(x);
    switch (filter) {
        case filter_kind::lanczos3:
            return sinc(x) * sinc(x / 3.0);
        case filter_kind::mitchell:
            // Cubic with B = C = 1/3, times 18 over 18.
            if (a < 1.0) return ((21.0 * a - 36.0) * a * a + 16.0) / 18.0;
            return (((-7.0 * a + 36.0) * a - 60.0) * a + 32.0) / 18.0;
        case filter_kind::linear:
            return 1.0 - a;
        case filter_kind::box:
        case filter_kind::nearest:
            return 1.0;
    }
    return 0.0;
}

namespace {

// The run of source pixels that output pixel i's filter reaches, before and
// after the edges fold it onto the outermost pixels.
struct reach_of_pixel {
    std::int64_t lowest;
    std::int64_t highest;
    std::int64_t first;
    std::int64_t last;
    double centre;
    double widening;
};

reach_of_pixel reach_of(filter_kind filter, std::uint32_t from, std::uint32_t to, std::uint32_t i)
{
    const std::int64_t last_source = std::int64_t{from} - 1;
    const double scale = static_cast<double>(from) / static_cast<double>(to);
    const double widening = std::max(scale, 1.0);
    const double reach = filter_support(filter) * widening;
    const double centre = centre_of(i, from, to);
    auto lowest = static_cast<std::int64_t>(std::floor(centre - reach)) - 1;
    auto highest = static_cast<std::int64_t>(std::ceil(centre + reach)) + 1;
    while (!reaches_tap(filter, lowest, i, from, to, (static_cast<double>(lowest) - centre) / widening))
        ++lowest;
    while (!reaches_tap(filter, highest, i, from, to, (static_cast<double>(highest) - centre) / widening))
        --highest;
    // Taps beyond an edge fold onto the outermost pixel.
    return {lowest, highest, std::clamp<std::int64_t>(lowest, 0, last_source),
            std::clamp<std::int64_t>(highest, 0, last_source), centre, widening};
}

std::int64_t nearest_source(std::uint32_t from, std::uint32_t to, std::uint32_t i)
{
    // floor(centre + 0.5), in integers: ties go to the higher pixel.
    const std::int64_t source = ((2 * std::int64_t{i} + 1) * from) / (2 * std::int64_t{to});
    return std::min(source, std::int64_t{from} - 1);
}

}  // namespace

pixel_extent extent_of_pixel(filter_kind filter, std::uint32_t from, std::uint32_t to, std::uint32_t i)
{
    if (filter == filter_kind::nearest) return {static_cast<std::uint32_t>(nearest_source(from, to, i)), 1};
    const reach_of_pixel reach = reach_of(filter, from, to, i);
    return {static_cast<std::uint32_t>(reach.first), static_cast<std::uint32_t>(reach.last - reach.first + 1)};
}

std::uint32_t append_pixel_taps(filter_kind filter, std::uint32_t from, std::uint32_t to, std::uint32_t i,
                                std::vector<std::int32_t>& weights, std::vector<double>& folded)
{
    if (filter == filter_kind::nearest) {
        weights.push_back(static_cast<std::int32_t>(weight_one));
        return static_cast<std::uint32_t>(nearest_source(from, to, i));
    }
    const auto [lowest, highest, first, last, centre, widening] = reach_of(filter, from, to, i);
    folded.assign(static_cast<std::size_t>(last - first + 1), 0.0);
    for (std::int64_t j = lowest; j <= highest; ++j) {
        const double value = filter == filter_kind::box
                                 ? 1.0
                                 : filter_value(filter, (static_cast<double>(j) - centre) / widening);
        folded[static_cast<std::size_t>(std::clamp<std::int64_t>(j, first, last) - first)] += value;
    }
    // Running sums rounded to 2^-24, differenced: each weight is within one
    // unit of its share and the last running sum is the total, so the
    // weights add up to exactly one.
    double total = 0.0;
    for (const double value : folded) total += value;
    double running = 0.0;
    std::int64_t rounded_before = 0;
    for (std::size_t k = 0; k < folded.size(); ++k) {
        running += folded[k];
        const std::int64_t rounded =
            k + 1 == folded.size() ? weight_one
                                   : static_cast<std::int64_t>(
                                         std::floor(running / total * static_cast<double>(weight_one) + 0.5));
        weights.push_back(static_cast<std::int32_t>(rounded - rounded_before));
        rounded_before = rounded;
    }
    return static_cast<std::uint32_t>(first);
}

void make_pixel_taps(filter_kind filter, std::uint32_t from, std::uint32_t to, std::uint32_t i,
                     pixel_taps& taps)
{
    taps.weights.clear();
    taps.first = append_pixel_taps(filter, from, to, i, taps.weights, taps.folded);
}

axis_weights make_axis_weights(filter_kind filter, std::uint32_t from, std::uint32_t to)
{
    return make_axis_weights_of(filter, from, to, 0, to);
}

axis_weights make_axis_weights_of(filter_kind filter, std::uint32_t from, std::uint32_t to, std::uint32_t begin,
                                  std::uint32_t end)
{
    axis_weights axis;
    const std::uint32_t count = end - begin;
    axis.first.resize(count);
    axis.count.resize(count);
    axis.offset.resize(count);
    std::vector<double> folded;
    for (std::uint32_t k = 0; k < count; ++k) {
        axis.offset[k] = static_cast<std::uint32_t>(axis.weights.size());
        axis.first[k] = append_pixel_taps(filter, from, to, begin + k, axis.weights, folded);
        axis.count[k] = static_cast<std::uint32_t>(axis.weights.size()) - axis.offset[k];
        axis.widest = std::max(axis.widest, axis.count[k]);
    }
    return axis;
}

}  // namespace companions
