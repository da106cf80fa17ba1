// The AVX2 form of the blend, built for x86-64 only.
#include <immintrin.h>

#include <cstddef>

#include "wmerge/blend_kernel.h"

namespace wmerge {

namespace {

struct avx2_factors {
    __m256i weight1;
    __m256i weight2;
    __m128i sum_shift;
    __m256i magic;
    __m128i magic_shift;
};

// Sixteen channel bytes widened to 16 bits, blended as the portable form in
// blend_kernel.cpp blends them.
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
    // The last bytes, fewer than a vector, as the portable form blends them.
    blend_row_portable(plan, {row1 + i, count - i}, {row2 + i, count - i}, {out + i, count - i});
}

}  // namespace

void blend_row_avx2(const blend_plan& plan, std::span<const std::uint8_t> row1,
                    std::span<const std::uint8_t> row2, std::span<std::uint8_t> out)
{
    if (plan.sum_shift >= 0) {
        blend_avx2<true>(plan, row1.data(), row2.data(), out.data(), out.size());
    } else {
        blend_avx2<false>(plan, row1.data(), row2.data(), out.data(), out.size());
    }
}

}  // namespace wmerge
