#pragma once

#include <optional>

namespace wmerge {

inline constexpr int min_weight = 1;
inline constexpr int max_weight = 255;
inline constexpr int max_weight_sum = 256;

// Reads a weight the way "%d" does: optional leading white space, an optional
// sign, decimal digits; whatever follows the digits is ignored. Empty when no
// number is there. A number too large for 16 bits comes back as -65536 or
// 65536, so it fails the range check rather than wrapping into it.
std::optional<int> read_weight(const char* text);

}  // namespace wmerge
