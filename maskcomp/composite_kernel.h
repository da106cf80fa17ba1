#pragma once

#include <cstdint>
#include <span>

namespace maskcomp {

// Output pixels under their mask values: for each pixel i with mask value m,
// every channel is (m * background + (255 - m) * picture) / 255 rounded down, so
// m = 0 gives the picture's pixel and m = 255 the background's. picture,
// background and out hold three bytes per mask byte; any number of rows may be
// composited in one call.
void composite_row(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> background,
                   std::span<const std::uint8_t> mask, std::span<std::uint8_t> out);

// The two forms behind composite_row, so that tests can check both; the AVX2
// one only where pic::has_avx2().
void composite_row_portable(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> background,
                            std::span<const std::uint8_t> mask, std::span<std::uint8_t> out);
void composite_row_avx2(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> background,
                        std::span<const std::uint8_t> mask, std::span<std::uint8_t> out);

}  // namespace maskcomp
