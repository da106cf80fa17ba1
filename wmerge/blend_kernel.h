#pragma once

#include <cstdint>
#include <span>

#include "pic/kernel_forms.h"

namespace wmerge {

// How one run divides, settled once from the two weights: a power-of-two sum by
// a shift, any other by an exact multiply-and-shift.
struct blend_plan {
    std::uint16_t weight1;
    std::uint16_t weight2;
    int sum_shift;  // -1 when sum is not a power of two
    std::uint16_t sum_magic;
    int sum_magic_shift;
};

// weight1 and weight2 from 1 to 255, their sum at most 256.
blend_plan make_blend_plan(std::uint16_t weight1, std::uint16_t weight2);

using blend_form = void (*)(const blend_plan& plan, std::span<const std::uint8_t> row1,
                            std::span<const std::uint8_t> row2, std::span<std::uint8_t> out);

// The forms behind blend_row, so that tests can check each one.
void blend_row_portable(const blend_plan& plan, std::span<const std::uint8_t> row1,
                        std::span<const std::uint8_t> row2, std::span<std::uint8_t> out);
#ifdef PICTOOLS_AVX2_FORMS
void blend_row_avx2(const blend_plan& plan, std::span<const std::uint8_t> row1,
                    std::span<const std::uint8_t> row2, std::span<std::uint8_t> out);
#endif
// out[i] = (row1[i] * weight1 + row2[i] * weight2) / sum, rounded down, for
// every channel byte; the three spans have the same length. Any number of rows
// may be blended in one call.
extern const pic::kernel<blend_form> blend_row;

}  // namespace wmerge
