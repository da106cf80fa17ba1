/*
 * Parses a wanted least size from text, then tries reductions from the largest down and takes the
 * first whose scaled and turned picture still covers it.
 */
#include "companions/jpeg/jpeg_reduction.h"

namespace companions {

namespace {

// A side as typed, 1 to 65535; 0 for an empty one, none for anything else.
std::optional<std::uint32_t> parse_side(std::string_view text)
{
    if (text.empty()) return 0;
    std::uint32_t side = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') return std::nullopt;
        side = side * 10 + static_cast<std::uint32_t>(digit - '0');
        // Checked at each digit, so the value never passes 655359 and a long run of digits cannot
        // wrap.
        if (side > 65535) return std::nullopt;
    }
    // A typed 0 is refused, since 0 stands for a side left out.
    if (side == 0) return std::nullopt;
    return side;
}

}  // namespace

std::optional<least_size> parse_least_size(std::string_view text)
{
    const std::size_t cross = text.find('x');
    if (cross == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint32_t> width = parse_side(text.substr(0, cross));
    const std::optional<std::uint32_t> height = parse_side(text.substr(cross + 1));
    if (!width || !height || (*width == 0 && *height == 0)) return std::nullopt;
    return least_size{*width, *height};
}

std::uint32_t reduced_side(std::uint32_t side, std::uint32_t reduction)
{
    // Added in 64 bits so a side near the 32-bit limit cannot wrap; 1001 at 8 gives 126.
    return static_cast<std::uint32_t>((std::uint64_t{side} + reduction - 1) / reduction);
}

picture_size reduced_size(picture_size stored, std::uint32_t reduction)
{
    return {reduced_side(stored.width, reduction), reduced_side(stored.height, reduction)};
}

std::uint32_t reduction_for(picture_size stored, int orientation, least_size wanted)
{
    for (std::uint32_t reduction = largest_reduction; reduction > 1; reduction /= 2) {
        const picture_size shown = oriented_size(reduced_size(stored, reduction), orientation);
        // A side of 0 always passes: 1000x600 upright for "320x" fails at 125 and 250, then
        // returns 2 at 500.
        if (shown.width >= wanted.width && shown.height >= wanted.height) return reduction;
    }
    return 1;
}

}  // namespace companions
