#pragma once

#include <cstdint>
#include <span>

namespace maskcomp {

// One output row: for each pixel i with mask value m, every channel is
// (m * background + (255 - m) * picture) / 255 rounded down, so m = 0 gives the
// picture's pixel and m = 255 the background's. picture, background and out hold
// three bytes per mask byte.
void composite_row(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> background,
                   std::span<const std::uint8_t> mask, std::span<std::uint8_t> out);

}  // namespace maskcomp
