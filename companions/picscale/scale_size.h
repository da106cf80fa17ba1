#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The SIZE argument of picscale: "640x480", "640x", "x480" or "50%".
namespace companions {

struct size_request {
    // A side of 0 is one to take from the aspect ratio; both 0 for a percentage.
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // The percentage as numerator / denominator (denominator a power of ten).
    std::uint64_t percent_numerator = 0;
    std::uint64_t percent_denominator = 1;
};

// None when the text is none of the forms, or names a side or percentage of 0.
std::optional<size_request> parse_size(std::string_view text);

struct scaled_size {
    std::uint64_t width;
    std::uint64_t height;
};
// The size asked for, of a picture of this size (both sides at least 1): a
// side from the aspect ratio or a percentage is rounded half up, at least 1.
scaled_size size_for(const size_request& request, std::uint32_t width, std::uint32_t height);

// --fit: the request's sides as a box the picture fits within, keeping its
// aspect ratio, as the common tools give it: s = min(W / w, H / h) in double
// precision (a side left out sets no bound), each side max(1, floor(s * side
// + 0.5)). None for a percentage, which is no box.
std::optional<scaled_size> fitted_size(const size_request& box, std::uint32_t width, std::uint32_t height);

// --shrink-only: no side larger than the picture's own, so that a picture that
// already fits keeps its size.
scaled_size no_larger(scaled_size size, std::uint32_t width, std::uint32_t height);

}  // namespace companions
