// The AVX2 forms of the resampling kernels, built for x86-64 only. AVX2 has no
// 64 x 64-bit multiply: a horizontal sum h (below 2^34) is taken apart as
// hi * 2^24 + lo with 0 <= lo < 2^24, and h * w is hi * w * 2^24 + lo * w, two
// 32 x 32-bit products. The integers are those of the portable forms, so the
// bytes are too.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "companions/picscale/resample_kernel.h"

namespace companions {

namespace {

constexpr int sum_shift = 2 * weight_bits;

#define AVX2 __attribute__((target("avx2")))
#define AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

AVX2_INLINE __m256i load4(const std::int64_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Four 64-bit sums rounded half up to 0..255, one in the low byte of each lane.
AVX2_INLINE __m256i rounded_lanes(__m256i sums)
{
    const __m256i half = _mm256_set1_epi64x(std::int64_t{1} << (sum_shift - 1));
    const __m256i biased = _mm256_add_epi64(sums, half);
    const __m256i negative = _mm256_cmpgt_epi64(_mm256_setzero_si256(), biased);
    const __m256i shifted = _mm256_andnot_si256(negative, _mm256_srli_epi64(biased, sum_shift));
    const __m256i over = _mm256_cmpgt_epi64(shifted, _mm256_set1_epi64x(255));
    return _mm256_blendv_epi8(shifted, _mm256_set1_epi64x(255), over);
}

// Sixteen rounded lanes (four vectors of samples x..x+3, x+4..x+7, ...) as
// sixteen bytes in order.
AVX2_INLINE void store16(std::uint8_t* out, __m256i a, __m256i b, __m256i c, __m256i d)
{
    const __m256i ab = _mm256_blend_epi32(a, _mm256_slli_epi64(b, 32), 0xAA);
    const __m256i cd = _mm256_blend_epi32(c, _mm256_slli_epi64(d, 32), 0xAA);
    // Per 128-bit lane: a0 b0 a1 b1 c0 d0 c1 d1, then a2 b2 a3 b3 c2 d2 c3 d3.
    const __m256i words = _mm256_packus_epi32(ab, cd);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const __m128i both = _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08));
    const __m128i order = _mm_setr_epi8(0, 2, 8, 10, 1, 3, 9, 11, 4, 6, 12, 14, 5, 7, 13, 15);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(both, order));
}

// row * weight, added to the sums of the high and the low parts.
AVX2_INLINE void add_product(__m256i& high_sums, __m256i& low_sums, __m256i row, __m256i weight)
{
    const __m256i low_mask = _mm256_set1_epi64x((std::int64_t{1} << weight_bits) - 1);
    // The low 32 bits of the logical shift are the arithmetic one, as |row| < 2^55.
    high_sums = _mm256_add_epi64(high_sums, _mm256_mul_epi32(_mm256_srli_epi64(row, weight_bits), weight));
    low_sums = _mm256_add_epi64(low_sums, _mm256_mul_epi32(_mm256_and_si256(row, low_mask), weight));
}

AVX2_INLINE __m256i joined(__m256i high_sums, __m256i low_sums)
{
    return _mm256_add_epi64(_mm256_slli_epi64(high_sums, weight_bits), low_sums);
}

// Pixels of three channels: one vector a tap, the three sums in lanes 0 to 2.
// A pixel is loaded as four bytes, so the row's last pixel is left to the
// portable form.
AVX2 void horizontal_colour(const axis_weights& horizontal, std::span<const std::uint8_t> in,
                            std::int64_t* out)
{
    const std::size_t pixels = in.size() / 3;
    for (std::size_t i = 0; i < horizontal.size(); ++i) {
        const std::uint32_t first = horizontal.first[i];
        const std::uint32_t taps = horizontal.count[i];
        const std::int32_t* weights = horizontal.weights.data() + horizontal.offset[i];
        const std::uint8_t* source = in.data() + std::size_t{first} * 3;
        if (first + taps >= pixels) {
            std::int64_t sums[3] = {};
            for (std::uint32_t k = 0; k < taps; ++k) {
                for (int c = 0; c < 3; ++c) sums[c] += std::int64_t{source[k * 3 + c]} * weights[k];
            }
            std::memcpy(out + i * 3, sums, sizeof sums);
            continue;
        }
        __m256i even = _mm256_setzero_si256();
        __m256i odd = _mm256_setzero_si256();
        std::uint32_t k = 0;
        for (; k + 2 <= taps; k += 2) {
            std::int32_t p0, p1;
            std::memcpy(&p0, source + k * 3, 4);
            std::memcpy(&p1, source + k * 3 + 3, 4);
            even = _mm256_add_epi64(even, _mm256_mul_epi32(_mm256_cvtepu8_epi64(_mm_cvtsi32_si128(p0)),
                                                           _mm256_set1_epi64x(weights[k])));
            odd = _mm256_add_epi64(odd, _mm256_mul_epi32(_mm256_cvtepu8_epi64(_mm_cvtsi32_si128(p1)),
                                                         _mm256_set1_epi64x(weights[k + 1])));
        }
        if (k < taps) {
            std::int32_t p0;
            std::memcpy(&p0, source + k * 3, 4);
            even = _mm256_add_epi64(even, _mm256_mul_epi32(_mm256_cvtepu8_epi64(_mm_cvtsi32_si128(p0)),
                                                           _mm256_set1_epi64x(weights[k])));
        }
        alignas(32) std::int64_t sums[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(sums), _mm256_add_epi64(even, odd));
        std::memcpy(out + i * 3, sums, 3 * sizeof(std::int64_t));
    }
}

// Mask pictures: four taps a vector.
AVX2 void horizontal_mask(const axis_weights& horizontal, std::span<const std::uint8_t> in, std::int64_t* out)
{
    for (std::size_t i = 0; i < horizontal.size(); ++i) {
        const std::uint32_t taps = horizontal.count[i];
        const std::int32_t* weights = horizontal.weights.data() + horizontal.offset[i];
        const std::uint8_t* source = in.data() + horizontal.first[i];
        __m256i sums = _mm256_setzero_si256();
        std::uint32_t k = 0;
        for (; k + 4 <= taps; k += 4) {
            std::int32_t p;
            std::memcpy(&p, source + k, 4);
            const __m256i w =
                _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + k)));
            sums = _mm256_add_epi64(sums, _mm256_mul_epi32(_mm256_cvtepu8_epi64(_mm_cvtsi32_si128(p)), w));
        }
        alignas(32) std::int64_t lanes[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
        std::int64_t sum = lanes[0] + lanes[1] + lanes[2] + lanes[3];
        for (; k < taps; ++k) sum += std::int64_t{source[k]} * weights[k];
        out[i] = sum;
    }
}

}  // namespace

AVX2 void horizontal_sums_avx2(const axis_weights& horizontal, int channels, std::span<const std::uint8_t> in,
                               std::span<std::int64_t> out)
{
    if (channels == 1) {
        horizontal_mask(horizontal, in, out.data());
    } else {
        horizontal_colour(horizontal, in, out.data());
    }
}

namespace {

// The rows' sums for four samples from x on; at most 16 rows keep the low
// sums below 2^53.
AVX2_INLINE __m256i gathered(std::span<const std::int64_t* const> rows, const __m256i* weights, std::size_t x)
{
    __m256i high_sums = _mm256_setzero_si256();
    __m256i low_sums = _mm256_setzero_si256();
    for (std::size_t k = 0; k < rows.size(); ++k)
        add_product(high_sums, low_sums, load4(rows[k] + x), weights[k]);
    return rounded_lanes(joined(high_sums, low_sums));
}

}  // namespace

AVX2 void vertical_bytes_avx2(std::span<const std::int64_t* const> rows,
                              std::span<const std::int32_t> weights, std::span<std::uint8_t> out)
{
    __m256i broadcast[most_gathered_rows];
    for (std::size_t k = 0; k < rows.size(); ++k) broadcast[k] = _mm256_set1_epi64x(weights[k]);
    std::size_t x = 0;
    for (; x + 16 <= out.size(); x += 16) {
        store16(out.data() + x, gathered(rows, broadcast, x), gathered(rows, broadcast, x + 4),
                gathered(rows, broadcast, x + 8), gathered(rows, broadcast, x + 12));
    }
    const std::int64_t* rest[most_gathered_rows];
    for (std::size_t k = 0; k < rows.size(); ++k) rest[k] = rows[k] + x;
    vertical_bytes_portable({rest, rows.size()}, weights, out.subspan(x));
}

AVX2 void vertical_add_avx2(std::span<std::int64_t> sums, std::span<const std::int64_t> row,
                            std::int32_t weight)
{
    const __m256i w = _mm256_set1_epi64x(weight);
    std::size_t x = 0;
    for (; x + 4 <= sums.size(); x += 4) {
        __m256i high = _mm256_setzero_si256();
        __m256i low = load4(sums.data() + x);
        add_product(high, low, load4(row.data() + x), w);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums.data() + x), joined(high, low));
    }
    vertical_add_portable(sums.subspan(x), row.subspan(x), weight);
}

AVX2 void round_to_bytes_avx2(std::span<const std::int64_t> sums, std::span<std::uint8_t> out)
{
    std::size_t x = 0;
    for (; x + 16 <= out.size(); x += 16) {
        const std::int64_t* s = sums.data() + x;
        store16(out.data() + x, rounded_lanes(load4(s)), rounded_lanes(load4(s + 4)),
                rounded_lanes(load4(s + 8)), rounded_lanes(load4(s + 12)));
    }
    round_to_bytes_portable(sums.subspan(x), out.subspan(x));
}

}  // namespace companions
