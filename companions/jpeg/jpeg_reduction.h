#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "companions/formats/exif_orientation.h"

// The decoding at a reduced size that jpeg2pic --at-least asks for, apart
// from any JPEG library: the library scales by 1/2, 1/4 or 1/8 as it decodes,
// for a fraction of the work, each side rounded up.
namespace companions {

// The least size a picture may come out at; a side of 0 was left out.
struct least_size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// "320x240", "320x" or "x240", each side a decimal number from 1 to 65535;
// none for any other text.
std::optional<least_size> parse_least_size(std::string_view text);

// The largest reduction the library makes: 1 (none), 2, 4 or 8.
inline constexpr std::uint32_t largest_reduction = 8;

// A side of `side` pixels decoded at 1/`reduction`, rounded up as the library does.
std::uint32_t reduced_side(std::uint32_t side, std::uint32_t reduction);
picture_size reduced_size(picture_size stored, std::uint32_t reduction);

// The largest reduction whose picture, turned as `orientation` says (5 to 8
// swap the sides), keeps both sides at least as large as asked; 1 where even
// the whole picture is smaller.
std::uint32_t reduction_for(picture_size stored, int orientation, least_size wanted);

}  // namespace companions
