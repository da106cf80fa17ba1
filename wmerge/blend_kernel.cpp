#include "wmerge/blend_kernel.h"

#include <bit>
#include <cstddef>

namespace wmerge {

namespace {

int power_of_two_shift(unsigned value)
{
    return std::has_single_bit(value) ? std::countr_zero(value) : -1;
}

// Channel sums stay below 2^16, so each blended byte is a 16-bit quotient; the
// non-power-of-two divisor uses the round-up magic number with its 17th bit
// folded into the (x - t) / 2 step, exact for every 16-bit dividend.
template <bool shift1, bool shift2, bool shift_sum>
void blend_bytes(const blend_plan& plan, const std::uint8_t* row1, const std::uint8_t* row2,
                 std::uint8_t* out, std::size_t count)
{
    const std::uint16_t weight1 = plan.weight1;
    const std::uint16_t weight2 = plan.weight2;
    const unsigned weight1_shift = static_cast<unsigned>(plan.weight1_shift);
    const unsigned weight2_shift = static_cast<unsigned>(plan.weight2_shift);
    const unsigned sum_shift = static_cast<unsigned>(plan.sum_shift);
    const std::uint32_t magic = plan.sum_magic;
    const unsigned magic_shift = static_cast<unsigned>(plan.sum_magic_shift);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t part1 = shift1 ? static_cast<std::uint16_t>(row1[i] << weight1_shift)
                                           : static_cast<std::uint16_t>(row1[i] * weight1);
        const std::uint16_t part2 = shift2 ? static_cast<std::uint16_t>(row2[i] << weight2_shift)
                                           : static_cast<std::uint16_t>(row2[i] * weight2);
        const std::uint16_t total = static_cast<std::uint16_t>(part1 + part2);
        std::uint16_t quotient;
        if constexpr (shift_sum) {
            quotient = static_cast<std::uint16_t>(total >> sum_shift);
        } else {
            const auto high = static_cast<std::uint16_t>((total * magic) >> 16);
            quotient = static_cast<std::uint16_t>((high + ((total - high) >> 1)) >> magic_shift);
        }
        out[i] = static_cast<std::uint8_t>(quotient);
    }
}

template <bool shift1, bool shift2>
void blend_bytes_by_sum(const blend_plan& plan, const std::uint8_t* row1,
                        const std::uint8_t* row2, std::uint8_t* out, std::size_t count)
{
    if (plan.sum_shift >= 0) {
        blend_bytes<shift1, shift2, true>(plan, row1, row2, out, count);
    } else {
        blend_bytes<shift1, shift2, false>(plan, row1, row2, out, count);
    }
}

}  // namespace

blend_plan make_blend_plan(std::uint16_t weight1, std::uint16_t weight2)
{
    blend_plan plan{};
    plan.weight1 = weight1;
    plan.weight2 = weight2;
    plan.sum = static_cast<std::uint16_t>(weight1 + weight2);
    plan.weight1_shift = power_of_two_shift(weight1);
    plan.weight2_shift = power_of_two_shift(weight2);
    plan.sum_shift = power_of_two_shift(plan.sum);
    if (plan.sum_shift < 0) {
        const unsigned ceil_log2 = static_cast<unsigned>(std::bit_width(plan.sum - 1u));
        plan.sum_magic = static_cast<std::uint16_t>(
            ((1u << 16) * ((1u << ceil_log2) - plan.sum)) / plan.sum + 1);
        plan.sum_magic_shift = static_cast<int>(ceil_log2) - 1;
    }
    return plan;
}

void blend_row(const blend_plan& plan, std::span<const std::uint8_t> row1,
               std::span<const std::uint8_t> row2, std::span<std::uint8_t> out)
{
    const std::size_t count = out.size();
    const bool shift1 = plan.weight1_shift >= 0;
    const bool shift2 = plan.weight2_shift >= 0;
    if (shift1 && shift2) {
        blend_bytes_by_sum<true, true>(plan, row1.data(), row2.data(), out.data(), count);
    } else if (shift1) {
        blend_bytes_by_sum<true, false>(plan, row1.data(), row2.data(), out.data(), count);
    } else if (shift2) {
        blend_bytes_by_sum<false, true>(plan, row1.data(), row2.data(), out.data(), count);
    } else {
        blend_bytes_by_sum<false, false>(plan, row1.data(), row2.data(), out.data(), count);
    }
}

}  // namespace wmerge
