#pragma once

#include <cstdint>
#include <span>

#include "pic/kernel_forms.h"

namespace convert {

using join_form = void (*)(std::span<const std::uint8_t> red, std::span<const std::uint8_t> green,
                           std::span<const std::uint8_t> blue, std::span<std::uint8_t> rgb);

// The forms behind join_planes, so that tests and benchmarks can check each.
void join_planes_portable(std::span<const std::uint8_t> red, std::span<const std::uint8_t> green,
                          std::span<const std::uint8_t> blue, std::span<std::uint8_t> rgb);
#ifdef PICTOOLS_AVX2_FORMS
void join_planes_avx2(std::span<const std::uint8_t> red, std::span<const std::uint8_t> green,
                      std::span<const std::uint8_t> blue, std::span<std::uint8_t> rgb);
#endif
// red[j], green[j] and blue[j] become pixel j of rgb, which holds three bytes per
// pixel; the planes are all of one length.
extern const pic::kernel<join_form> join_planes;

}  // namespace convert
