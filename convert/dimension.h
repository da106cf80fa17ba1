#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace convert {

// A width or height given on the command line: plain decimal digits only, no
// sign, no white space, no other base, 0 to 65535 (leading zeros are fine).
// Nothing for anything else, so that a typo is refused rather than read as a
// different size.
std::optional<std::uint16_t> read_dimension(std::string_view text);

}  // namespace convert
