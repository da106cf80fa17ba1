#pragma once

#include <cstdint>
#include <span>

#include "pic/kernel_forms.h"

namespace convert {

using split_form = void (*)(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> red,
                            std::span<std::uint8_t> green, std::span<std::uint8_t> blue);

// The forms behind split_planes, so that tests can check each one.
void split_planes_portable(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> red,
                           std::span<std::uint8_t> green, std::span<std::uint8_t> blue);
#ifdef PICTOOLS_AVX2_FORMS
void split_planes_avx2(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> red,
                       std::span<std::uint8_t> green, std::span<std::uint8_t> blue);
#endif
// Pixel j's three bytes go to red[j], green[j] and blue[j]; the planes hold one
// byte per pixel of rgb.
extern const pic::kernel<split_form> split_planes;

}  // namespace convert
