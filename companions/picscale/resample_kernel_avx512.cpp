// The AVX-512 forms of the vertical kernels, built for x86-64 only: its 64-bit
// multiply takes a sum times a weight in one step, eight lanes at a time,
// where AVX2 takes two 32-bit products for four. The products are the
// integers of the portable forms (modulo 2^64, which holds every sum), so the
// bytes are too.
//
// GCC 12's unmasked forms of a few of these instructions start from an
// undefined vector and warn of it; their zero-masked forms, with every lane
// kept, are the same instructions.
#include <immintrin.h>

#include <cstddef>

#include "companions/picscale/resample_kernel.h"

namespace companions {

namespace {

#define AVX512 __attribute__((target("avx512f,avx512dq")))
#define AVX512_INLINE __attribute__((target("avx512f,avx512dq"), always_inline)) inline

constexpr int sum_shift = 2 * weight_bits;
constexpr __mmask8 every_lane = 0xFF;

AVX512_INLINE __m512i load8(const std::int64_t* p)
{
    return _mm512_loadu_si512(p);
}

// Eight 64-bit sums rounded half up and held to 0..255, as eight bytes.
AVX512_INLINE void store_rounded(std::uint8_t* out, __m512i sums)
{
    const __m512i biased = _mm512_add_epi64(sums, _mm512_set1_epi64(std::int64_t{1} << (sum_shift - 1)));
    const __m512i shifted =
        _mm512_maskz_srli_epi64(every_lane, _mm512_maskz_max_epi64(every_lane, biased, _mm512_setzero_si512()),
                                sum_shift);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm512_maskz_cvtusepi64_epi8(every_lane, shifted));
}

}  // namespace

AVX512 void vertical_bytes_avx512(std::span<const std::int64_t* const> rows,
                                  std::span<const std::int32_t> weights, std::span<std::uint8_t> out)
{
    std::size_t x = 0;
    for (; x + 8 <= out.size(); x += 8) {
        __m512i sums = _mm512_setzero_si512();
        for (std::size_t k = 0; k < rows.size(); ++k)
            sums = _mm512_add_epi64(sums, _mm512_mullo_epi64(load8(rows[k] + x), _mm512_set1_epi64(weights[k])));
        store_rounded(out.data() + x, sums);
    }
    vertical_bytes_portable_from(x, rows, weights, out);
}

AVX512 void vertical_add_avx512(std::span<std::int64_t> sums, std::span<const std::int64_t> row,
                                std::int32_t weight)
{
    const __m512i w = _mm512_set1_epi64(weight);
    std::size_t x = 0;
    for (; x + 8 <= sums.size(); x += 8) {
        const __m512i product = _mm512_mullo_epi64(load8(row.data() + x), w);
        _mm512_storeu_si512(sums.data() + x, _mm512_add_epi64(load8(sums.data() + x), product));
    }
    vertical_add_portable(sums.subspan(x), row.subspan(x), weight);
}

AVX512 void round_to_bytes_avx512(std::span<const std::int64_t> sums, std::span<std::uint8_t> out)
{
    std::size_t x = 0;
    for (; x + 8 <= out.size(); x += 8) store_rounded(out.data() + x, load8(sums.data() + x));
    round_to_bytes_portable(sums.subspan(x), out.subspan(x));
}

}  // namespace companions
