#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The weights of one axis of a resampling: for each output pixel, the run of
// source pixels it reads and a weight for each. The rule, the same on every
// build and processor: weights are integers in units of 2^-24 whose sum is
// exactly 2^24 for every output pixel, computed in IEEE double arithmetic
// without fused multiply-adds and without the C library's sine.
namespace companions {

enum class filter_kind { lanczos3, mitchell, linear, box, nearest };

// The filter that a name on the command line means; none for an unknown name.
std::optional<filter_kind> filter_named(std::string_view name);
// The names, comma-separated, for the message that refuses an unknown one.
const char* filter_names();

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

// Output pixel i is centred on source position (i + 0.5) * from / to - 0.5.
// When shrinking, the filter widens by from / to; source positions outside
// [0, from) take the outermost pixel. `nearest` takes the source pixel
// floor(centre + 0.5). from and to from 1 to 65535.
axis_weights make_axis_weights(filter_kind filter, std::uint32_t from, std::uint32_t to);

// sin(pi * x) in plain arithmetic, for the lanczos filter; exposed for its test.
double sin_pi(double x);
// The filter's value at x (in source pixels at scale 1), and its reach:
// filter_value is 0 at |x| >= filter_support, and for box outside (-0.5, 0.5].
double filter_value(filter_kind filter, double x);
double filter_support(filter_kind filter);

}  // namespace companions
