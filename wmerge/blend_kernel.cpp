#include "wmerge/blend_kernel.h"

#include <bit>
#include <cstddef>

namespace wmerge {

namespace {

int power_of_two_shift(unsigned value)
{
    return std::has_single_bit(value) ? std::countr_zero(value) : -1;
}

// Weights are multiplied even when they are powers of two: the product is the
// shifted value, and a vector multiply measured faster than a vector shift by a
// variable count. The sum is divided by a shift when it is a power of two.
//
// Channel sums stay below 2^16, so each blended byte is a 16-bit quotient. A sum
// that is no power of two uses the round-up magic number whose 17th bit is
// folded into the (x - t) / 2 step: exact for every 16-bit dividend.
template <bool shift_sum>
void blend_portable(const blend_plan& plan, const std::uint8_t* row1, const std::uint8_t* row2,
                    std::uint8_t* out, std::size_t count)
{
    const std::uint16_t weight1 = plan.weight1;
    const std::uint16_t weight2 = plan.weight2;
    const unsigned sum_shift = static_cast<unsigned>(plan.sum_shift);
    const std::uint16_t magic = plan.sum_magic;
    const unsigned magic_shift = static_cast<unsigned>(plan.sum_magic_shift);
    for (std::size_t i = 0; i < count; ++i) {
        const auto total = static_cast<std::uint16_t>(row1[i] * weight1 + row2[i] * weight2);
        std::uint16_t quotient;
        if constexpr (shift_sum) {
            quotient = static_cast<std::uint16_t>(total >> sum_shift);
        } else {
            const auto high = static_cast<std::uint16_t>((std::uint32_t{total} * magic) >> 16);
            const auto half_rest = static_cast<std::uint16_t>(static_cast<std::uint16_t>(total - high) >> 1);
            quotient =
                static_cast<std::uint16_t>(static_cast<std::uint16_t>(high + half_rest) >> magic_shift);
        }
        out[i] = static_cast<std::uint8_t>(quotient);
    }
}

}  // namespace

blend_plan make_blend_plan(std::uint16_t weight1, std::uint16_t weight2)
{
    blend_plan plan{};
    plan.weight1 = weight1;
    plan.weight2 = weight2;
    const unsigned sum = weight1 + weight2;
    plan.sum_shift = power_of_two_shift(sum);
    if (plan.sum_shift < 0) {
        const unsigned ceil_log2 = static_cast<unsigned>(std::bit_width(sum - 1u));
        plan.sum_magic = static_cast<std::uint16_t>(((1u << 16) * ((1u << ceil_log2) - sum)) / sum + 1);
        plan.sum_magic_shift = static_cast<int>(ceil_log2) - 1;
    }
    return plan;
}

void blend_row_portable(const blend_plan& plan, std::span<const std::uint8_t> row1,
                        std::span<const std::uint8_t> row2, std::span<std::uint8_t> out)
{
    if (plan.sum_shift >= 0) {
        blend_portable<true>(plan, row1.data(), row2.data(), out.data(), out.size());
    } else {
        blend_portable<false>(plan, row1.data(), row2.data(), out.data(), out.size());
    }
}

const pic::kernel<blend_form> blend_row{blend_row_portable, PICTOOLS_AVX2_FORM(blend_row_avx2)};

}  // namespace wmerge
