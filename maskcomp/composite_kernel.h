#pragma once

#include <cstdint>
#include <span>

#include "pic/kernel_forms.h"

namespace maskcomp {

using composite_form = void (*)(std::span<const std::uint8_t> picture,
                                std::span<const std::uint8_t> background, std::span<const std::uint8_t> mask,
                                std::span<std::uint8_t> out);

// The forms behind composite_row, so that tests can check each one.
void composite_row_portable(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> background,
                            std::span<const std::uint8_t> mask, std::span<std::uint8_t> out);
#ifdef PICTOOLS_AVX2_FORMS
void composite_row_avx2(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> background,
                        std::span<const std::uint8_t> mask, std::span<std::uint8_t> out);
#endif
// Output pixels under their mask values: for each pixel i with mask value m,
// every channel is (m * background + (255 - m) * picture) / 255 rounded down, so
// m = 0 gives the picture's pixel and m = 255 the background's. picture,
// background and out hold three bytes per mask byte; any number of rows may be
// composited in one call.
extern const pic::kernel<composite_form> composite_row;

}  // namespace maskcomp
