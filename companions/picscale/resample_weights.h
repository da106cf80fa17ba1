#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The weights of one axis of a resampling: for each output pixel, the run of
// source pixels it reads and a weight for each. The rule, the same on every
// build and processor: weights are integers in units of 2^-24 whose sum is
// exactly 2^24 for every output pixel, computed in IEEE double arithmetic
// without fused multiply-adds and without the C library's sine.
namespace companions {

enum class filter_kind { lanczos3, mitchell, linear, box, nearest };

// Each filter by its name on the command line, the default first.
struct named_filter {
    std::string_view name;
    filter_kind kind;
};
inline constexpr std::array<named_filter, 5> named_filters{{{"lanczos3", filter_kind::lanczos3},
                                                            {"mitchell", filter_kind::mitchell},
                                                            {"linear", filter_kind::linear},
                                                            {"box", filter_kind::box},
                                                            {"nearest", filter_kind::nearest}}};

// The filter that a name on the command line means; none for an unknown name.
std::optional<filter_kind> filter_named(std::string_view name);
// The names, comma-separated, for the message that refuses an unknown one.
std::string filter_names();

inline constexpr int weight_bits = 24;
inline constexpr std::int64_t weight_one = std::int64_t{1} << weight_bits;

struct axis_weights {
    std::vector<std::uint32_t> first;   // the first source pixel of each output pixel
    std::vector<std::uint32_t> count;   // how many source pixels, one weight each
    std::vector<std::uint32_t> offset;  // where its weights start in `weights`
    std::vector<std::int32_t> weights;
    std::uint32_t widest = 0;  // the largest count

    std::size_t size() const { return first.size(); }
};

// The taps of one output pixel: its first source pixel and a weight for each.
struct pixel_taps {
    std::uint32_t first = 0;
    std::vector<std::int32_t> weights;
    std::vector<double> folded;  // room for the filter's values while they are made

    std::uint32_t last() const { return first + static_cast<std::uint32_t>(weights.size()) - 1; }
};
// Output pixel i's weights, as make_axis_weights makes them, added to the end
// of `weights`, and its first source pixel; `folded` is room for the filter's
// values while they are made.
std::uint32_t append_pixel_taps(filter_kind filter, std::uint32_t from, std::uint32_t to, std::uint32_t i,
                                std::vector<std::int32_t>& weights, std::vector<double>& folded);
// Where output pixel i's taps start and how many there are, without their
// weights: what append_pixel_taps gives, at a small part of its cost.
struct pixel_extent {
    std::uint32_t first;
    std::uint32_t count;
};
pixel_extent extent_of_pixel(filter_kind filter, std::uint32_t from, std::uint32_t to, std::uint32_t i);
// About how many taps an output pixel of the axis reads, for sharing work out.
double taps_a_pixel(filter_kind filter, std::uint32_t from, std::uint32_t to);
// The same for one output pixel alone; `taps` keeps its room.
void make_pixel_taps(filter_kind filter, std::uint32_t from, std::uint32_t to, std::uint32_t i,
                     pixel_taps& taps);

// Output pixel i is centred on source position (i + 0.5) * from / to - 0.5.
// When shrinking, the filter widens by from / to; source positions outside
// [0, from) take the outermost pixel. `nearest` takes the source pixel
// floor(centre + 0.5). from and to from 1 to 65535.
axis_weights make_axis_weights(filter_kind filter, std::uint32_t from, std::uint32_t to);
// The same for output pixels begin to end - 1 alone, indexed from begin, the
// offsets from the first of them: a run that threads make side by side.
axis_weights make_axis_weights_of(filter_kind filter, std::uint32_t from, std::uint32_t to, std::uint32_t begin,
                                  std::uint32_t end);

// sin(pi * x) in plain arithmetic, for the lanczos filter; exposed for its test.
double sin_pi(double x);
// The filter's value at x (in source pixels at scale 1), and its reach:
// filter_value is 0 at |x| >= filter_support, and for box outside (-0.5, 0.5].
double filter_value(filter_kind filter, double x);
double filter_support(filter_kind filter);

}  // namespace companions
