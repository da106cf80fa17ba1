#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// piccrop's arguments: the window, in ImageMagick's geometry "WxH+X+Y", and
// the fill for what lies outside the picture.
namespace companions {

struct crop_window {
    std::uint64_t width;
    std::uint64_t height;
    // Where the window's top left corner lies on the picture; either may be
    // negative, or past the picture's far edge.
    std::int64_t left = 0;
    std::int64_t top = 0;
};

// "WxH" (at the picture's corner) or "WxH" followed by both offsets, each with
// its sign ("+12-7"). None for any other text, or a side of 0; a side may be
// above what a picture can hold, for the caller to say so.
std::optional<crop_window> parse_crop_window(std::string_view text);

// "R,G,B" for a colour picture (channels 3), one value for a mask picture,
// each from 0 to 255: the fill's pixel bytes, or none.
std::optional<std::vector<std::uint8_t>> parse_fill(std::string_view text, int channels);

}  // namespace companions
