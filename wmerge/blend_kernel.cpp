#include "wmerge/blend_kernel.h"

#include <immintrin.h>

#include <bit>
#include <cstddef>

#include "pic/cpu_features.h"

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

struct avx2_factors {
    __m256i weight1;
    __m256i weight2;
    __m128i sum_shift;
    __m256i magic;
    __m128i magic_shift;
};

// Sixteen channel bytes widened to 16 bits, blended as above.
template <bool shift_sum>
__attribute__((target("avx2"), always_inline)) inline __m256i blend_words(const avx2_factors& f, __m256i p1,
                                                                          __m256i p2)
{
    const __m256i total =
        _mm256_add_epi16(_mm256_mullo_epi16(p1, f.weight1), _mm256_mullo_epi16(p2, f.weight2));
    if constexpr (shift_sum) {
        return _mm256_srl_epi16(total, f.sum_shift);
    } else {
        const __m256i high = _mm256_mulhi_epu16(total, f.magic);
        const __m256i half_rest = _mm256_srli_epi16(_mm256_sub_epi16(total, high), 1);
        return _mm256_srl_epi16(_mm256_add_epi16(high, half_rest), f.magic_shift);
    }
}

template <bool shift_sum>
__attribute__((target("avx2"))) void blend_avx2(const blend_plan& plan, const std::uint8_t* row1,
                                                const std::uint8_t* row2, std::uint8_t* out,
                                                std::size_t count)
{
    const avx2_factors f{
        _mm256_set1_epi16(static_cast<short>(plan.weight1)),
        _mm256_set1_epi16(static_cast<short>(plan.weight2)), _mm_cvtsi32_si128(plan.sum_shift),
        _mm256_set1_epi16(static_cast<short>(plan.sum_magic)), _mm_cvtsi32_si128(plan.sum_magic_shift)};
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row1 + i));
        const __m256i p2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row2 + i));
        // unpack and pack both work within 128-bit lanes, so the byte order survives.
        const __m256i low =
            blend_words<shift_sum>(f, _mm256_unpacklo_epi8(p1, zero), _mm256_unpacklo_epi8(p2, zero));
        const __m256i high =
            blend_words<shift_sum>(f, _mm256_unpackhi_epi8(p1, zero), _mm256_unpackhi_epi8(p2, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
    }
    blend_portable<shift_sum>(plan, row1 + i, row2 + i, out + i, count - i);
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

void blend_row_avx2(const blend_plan& plan, std::span<const std::uint8_t> row1,
                    std::span<const std::uint8_t> row2, std::span<std::uint8_t> out)
{
    if (plan.sum_shift >= 0) {
        blend_avx2<true>(plan, row1.data(), row2.data(), out.data(), out.size());
    } else {
        blend_avx2<false>(plan, row1.data(), row2.data(), out.data(), out.size());
    }
}

void blend_row(const blend_plan& plan, std::span<const std::uint8_t> row1, std::span<const std::uint8_t> row2,
               std::span<std::uint8_t> out)
{
    if (pic::has_avx2()) {
        blend_row_avx2(plan, row1, row2, out);
    } else {
        blend_row_portable(plan, row1, row2, out);
    }
}

}  // namespace wmerge
