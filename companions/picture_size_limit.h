#pragma once

#include <cstdint>
#include <string>

namespace companions {

// A PIC header holds each side in 16 bits.
inline constexpr std::uint64_t largest_side = 65535;

// The companions' one refusal of a picture too large for a PIC header.
inline std::string size_above_largest(std::uint64_t width, std::uint64_t height)
{
    return "size " + std::to_string(width) + " x " + std::to_string(height) + " is above " +
           std::to_string(largest_side);
}

}  // namespace companions
