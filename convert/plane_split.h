#pragma once

#include <cstdint>
#include <span>

namespace convert {

// Pixel j's three bytes go to red[j], green[j] and blue[j]; the planes hold one
// byte per pixel of rgb.
void split_planes(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> red,
                  std::span<std::uint8_t> green, std::span<std::uint8_t> blue);

}  // namespace convert

namespace convert {

// The two forms behind split_planes, so that tests can check both; the AVX2 one
// only where pic::has_avx2().
void split_planes_portable(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> red,
                           std::span<std::uint8_t> green, std::span<std::uint8_t> blue);
void split_planes_avx2(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> red,
                       std::span<std::uint8_t> green, std::span<std::uint8_t> blue);

}  // namespace convert
