// The AVX2 forms of the resampling kernels, built for x86-64 only. The
// horizontal pass multiplies 16-bit samples by 16-bit weight halves, summed in
// pairs into 32-bit lanes. AVX2 has no 64 x 64-bit multiply: in the vertical
// pass a horizontal sum h (below 2^34) is taken apart as hi * 2^24 + lo with
// 0 <= lo < 2^24, and h * w is hi * w * 2^24 + lo * w, two 32 x 32-bit
// products. The integers are those of the portable forms, so the bytes are too.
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

// Quads taken before the 32-bit lanes join the 64-bit sums: each lane adds
// two products a quad, below 2^20 each, so 512 quads stay below 2^31.
constexpr std::uint32_t chunk_quads = 512;

// Three channels: a quad's four pixels are loaded once into both halves of a
// vector; the lower half takes taps 0 and 1, the upper taps 2 and 3, each as
// the pairs (R R, G G, B B) that one multiply-add of 16-bit lanes sums.
AVX2_INLINE __m256i colour_pairs(__m256i pixels)
{
    const __m256i order = _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1,  //
                                           6, -1, 9, -1, 7, -1, 10, -1, 8, -1, 11, -1, -1, -1, -1, -1);
    return _mm256_shuffle_epi8(pixels, order);
}

AVX2 void horizontal_colour(const split_axis& horizontal, std::size_t first_pixel,
                            std::span<const std::uint8_t> in, std::int64_t* out, std::size_t pixels)
{
    const __m256i low_order = _mm256_setr_epi8(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, -1, -1, -1, -1,  //
                                               4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7, -1, -1, -1, -1);
    const __m256i high_order = _mm256_setr_epi8(8, 9, 10, 11, 8, 9, 10, 11, 8, 9, 10, 11, -1, -1, -1, -1,  //
                                                12, 13, 14, 15, 12, 13, 14, 15, 12, 13, 14, 15, -1, -1, -1, -1);
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::size_t i = first_pixel + p;
        const std::uint32_t quads = horizontal.quads[i];
        if (horizontal.count[i] != quads * taps_per_quad) {
            horizontal_sums_portable(horizontal, i, 3, in, {out + p * 3, 3});
            continue;
        }
        const std::uint8_t* source = in.data() + std::size_t{horizontal.first[i]} * 3;
        const std::int16_t* halves = horizontal.halves.data() + horizontal.offset[i];
        // A quad reads 16 bytes for its 12: the last one, where that would pass
        // the row's end, from a copy.
        const bool last_from_copy = std::size_t{horizontal.first[i] + quads * taps_per_quad} * 3 + 4 > in.size();
        alignas(16) std::uint8_t copy[16] = {};
        if (last_from_copy) std::memcpy(copy, source + (quads - 1) * 12, 12);
        __m256i sums = _mm256_setzero_si256();
        for (std::uint32_t start = 0; start < quads; start += chunk_quads) {
            const std::uint32_t end = std::min(quads, start + chunk_quads);
            __m256i low = _mm256_setzero_si256();
            __m256i high = _mm256_setzero_si256();
            for (std::uint32_t q = start; q < end; ++q) {
                const std::uint8_t* quad = last_from_copy && q + 1 == quads ? copy : source + q * 12;
                const __m256i pairs = colour_pairs(
                    _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(quad))));
                const __m256i weights = _mm256_broadcastsi128_si256(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(halves + q * 2 * taps_per_quad)));
                low = _mm256_add_epi32(low, _mm256_madd_epi16(pairs, _mm256_shuffle_epi8(weights, low_order)));
                high = _mm256_add_epi32(high, _mm256_madd_epi16(pairs, _mm256_shuffle_epi8(weights, high_order)));
            }
            const __m128i low_sum = _mm_add_epi32(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1));
            const __m128i high_sum =
                _mm_add_epi32(_mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1));
            sums = _mm256_add_epi64(sums, _mm256_add_epi64(_mm256_slli_epi64(_mm256_cvtepi32_epi64(high_sum),
                                                                             low_half_bits),
                                                           _mm256_cvtepi32_epi64(low_sum)));
        }
        alignas(32) std::int64_t lanes[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
        std::memcpy(out + p * 3, lanes, 3 * sizeof(std::int64_t));
    }
}

// Mask pictures: eight taps a vector, the low halves' products in its lower
// half and the high halves' in its upper one.
AVX2 void horizontal_mask(const split_axis& horizontal, std::size_t first_pixel,
                          std::span<const std::uint8_t> in, std::int64_t* out, std::size_t pixels)
{
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::size_t i = first_pixel + p;
        const std::uint32_t quads = horizontal.quads[i];
        if (horizontal.count[i] != quads * taps_per_quad) {
            horizontal_sums_portable(horizontal, i, 1, in, {out + p, 1});
            continue;
        }
        const std::uint8_t* source = in.data() + horizontal.first[i];
        const std::int16_t* halves = horizontal.halves.data() + horizontal.offset[i];
        std::int64_t sum = 0;
        for (std::uint32_t start = 0; start < quads; start += chunk_quads) {
            const std::uint32_t end = std::min(quads, start + chunk_quads);
            __m256i both = _mm256_setzero_si256();
            std::uint32_t q = start;
            for (; q + 2 <= end; q += 2) {
                const __m256i samples = _mm256_broadcastsi128_si256(
                    _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + q * 4))));
                // Low 0-3, high 0-3, low 4-7, high 4-7 as low 0-7, high 0-7.
                const __m256i weights = _mm256_permute4x64_epi64(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(halves + q * 2 * taps_per_quad)), 0xD8);
                both = _mm256_add_epi32(both, _mm256_madd_epi16(samples, weights));
            }
            __m128i last = _mm_setzero_si128();
            if (q < end) {
                std::int32_t four;
                std::memcpy(&four, source + q * 4, 4);
                const __m128i samples = _mm_cvtepu8_epi16(_mm_cvtsi32_si128(four));
                last = _mm_madd_epi16(_mm_unpacklo_epi64(samples, samples),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(halves + q * 2 * taps_per_quad)));
            }
            alignas(32) std::int32_t lanes[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), both);
            alignas(16) std::int32_t rest[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(rest), last);
            const std::int64_t low = std::int64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3] + rest[0] + rest[1];
            const std::int64_t high = std::int64_t{lanes[4]} + lanes[5] + lanes[6] + lanes[7] + rest[2] + rest[3];
            sum += high * (std::int64_t{1} << low_half_bits) + low;
        }
        out[p] = sum;
    }
}

}  // namespace

AVX2 void horizontal_sums_avx2(const split_axis& horizontal, std::size_t first_pixel, int channels,
                               std::span<const std::uint8_t> in, std::span<std::int64_t> out)
{
    if (channels == 1) {
        horizontal_mask(horizontal, first_pixel, in, out.data(), out.size());
    } else {
        horizontal_colour(horizontal, first_pixel, in, out.data(), out.size() / 3);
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
