#pragma once

#include <cstdint>
#include <span>

namespace convert {

// Pixel j's three bytes go to red[j], green[j] and blue[j]; the planes hold one
// byte per pixel of rgb.
void split_planes(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> red,
                  std::span<std::uint8_t> green, std::span<std::uint8_t> blue);

}  // namespace convert
