// The AVX2 forms of the resampling kernels, built for x86-64 only. The
// horizontal pass multiplies 16-bit samples by 16-bit weight halves, summed in
// pairs into 32-bit lanes. AVX2 has no 64 x 64-bit multiply: gathering rows,
// the vertical pass multiplies modulo 2^64 (see gathered); adding a row, a
// horizontal sum h (below 2^34) is taken apart as hi * 2^24 + lo with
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

// Groups taken before the 32-bit lanes join the 64-bit sums: a lane adds two
// products a group, below 2^21, and four lanes are added at the end, so 256
// groups stay below 2^31.
constexpr std::uint32_t chunk_groups = 256;

// The two pixels' runs of sixteen bytes from p and q, one in each half.
AVX2_INLINE __m256i load_pair(const std::uint8_t* p, const std::uint8_t* q)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), 1);
}

AVX2_INLINE __m256i load_halves(const std::int16_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Three channels: a group's eight pixels are 24 bytes, taken as their first
// and last sixteen, from which each channel's eight samples are gathered into
// 16-bit lanes, so that one multiply-add takes the group's weights as they are.
AVX2_INLINE __m256i joined_half(__m128i low_half, __m128i high_half)
{
    return _mm256_add_epi64(_mm256_slli_epi64(_mm256_cvtepi32_epi64(high_half), low_half_bits),
                            _mm256_cvtepi32_epi64(low_half));
}

// Per half, a0 + a2, b0 + b2, a1 + a3, b1 + b3.
AVX2_INLINE __m256i interleaved_sum(__m256i a, __m256i b)
{
    return _mm256_add_epi32(_mm256_unpacklo_epi32(a, b), _mm256_unpackhi_epi32(a, b));
}

// The low halves' sums of groups begin to end, red, green and blue in each
// half's first three 32-bit lanes, and in `high` those of the high halves.
AVX2_INLINE void colour_groups(const std::uint8_t* a, const std::uint8_t* b, const std::int16_t* halves,
                               std::uint32_t begin, std::uint32_t end, __m256i& low, __m256i& high)
{
    const __m256i red_first = _mm256_setr_epi8(0, -1, 3, -1, 6, -1, 9, -1, 12, -1, 15, -1, -1, -1, -1, -1,  //
                                               0, -1, 3, -1, 6, -1, 9, -1, 12, -1, 15, -1, -1, -1, -1, -1);
    const __m256i red_last = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 10, -1, 13, -1,  //
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 10, -1, 13, -1);
    const __m256i green_first = _mm256_setr_epi8(1, -1, 4, -1, 7, -1, 10, -1, 13, -1, -1, -1, -1, -1, -1, -1,  //
                                                 1, -1, 4, -1, 7, -1, 10, -1, 13, -1, -1, -1, -1, -1, -1, -1);
    const __m256i green_last = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 8, -1, 11, -1, 14, -1,  //
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 8, -1, 11, -1, 14, -1);
    const __m256i blue_first = _mm256_setr_epi8(2, -1, 5, -1, 8, -1, 11, -1, 14, -1, -1, -1, -1, -1, -1, -1,  //
                                                2, -1, 5, -1, 8, -1, 11, -1, 14, -1, -1, -1, -1, -1, -1, -1);
    const __m256i blue_last = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 9, -1, 12, -1, 15, -1,  //
                                               -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 9, -1, 12, -1, 15, -1);
    __m256i low_red = _mm256_setzero_si256();
    __m256i low_green = _mm256_setzero_si256();
    __m256i low_blue = _mm256_setzero_si256();
    __m256i high_red = _mm256_setzero_si256();
    __m256i high_green = _mm256_setzero_si256();
    __m256i high_blue = _mm256_setzero_si256();
    for (std::uint32_t g = begin; g < end; ++g) {
        const std::size_t at = std::size_t{g} * taps_per_group * 3;
        const __m256i first = load_pair(a + at, b + at);
        const __m256i last = load_pair(a + at + 8, b + at + 8);
        const __m256i low_halves = load_halves(halves + g * 4 * taps_per_group);
        const __m256i high_halves = load_halves(halves + g * 4 * taps_per_group + 2 * taps_per_group);
        const __m256i red = _mm256_or_si256(_mm256_shuffle_epi8(first, red_first), _mm256_shuffle_epi8(last, red_last));
        const __m256i green =
            _mm256_or_si256(_mm256_shuffle_epi8(first, green_first), _mm256_shuffle_epi8(last, green_last));
        const __m256i blue =
            _mm256_or_si256(_mm256_shuffle_epi8(first, blue_first), _mm256_shuffle_epi8(last, blue_last));
        low_red = _mm256_add_epi32(low_red, _mm256_madd_epi16(red, low_halves));
        high_red = _mm256_add_epi32(high_red, _mm256_madd_epi16(red, high_halves));
        low_green = _mm256_add_epi32(low_green, _mm256_madd_epi16(green, low_halves));
        high_green = _mm256_add_epi32(high_green, _mm256_madd_epi16(green, high_halves));
        low_blue = _mm256_add_epi32(low_blue, _mm256_madd_epi16(blue, low_halves));
        high_blue = _mm256_add_epi32(high_blue, _mm256_madd_epi16(blue, high_halves));
    }
    // Per half, each sum of four lanes: low red, green, blue and high red in
    // `most`, then high green and blue twice, by interleaving and adding.
    const __m256i red_green = interleaved_sum(low_red, low_green);
    const __m256i blue_red = interleaved_sum(low_blue, high_red);
    const __m256i green_blue = interleaved_sum(high_green, high_blue);
    const __m256i most = _mm256_add_epi32(_mm256_unpacklo_epi64(red_green, blue_red),
                                          _mm256_unpackhi_epi64(red_green, blue_red));
    const __m256i rest = _mm256_add_epi32(green_blue, _mm256_shuffle_epi32(green_blue, 0x4E));
    low = most;
    high = _mm256_alignr_epi8(rest, most, 12);
}

// Each half's three 64-bit sums from the 32-bit sums of its halves.
AVX2_INLINE void add_joined(__m256i low, __m256i high, __m256i& sums_a, __m256i& sums_b)
{
    sums_a = _mm256_add_epi64(sums_a, joined_half(_mm256_castsi256_si128(low), _mm256_castsi256_si128(high)));
    sums_b = _mm256_add_epi64(sums_b, joined_half(_mm256_extracti128_si256(low, 1), _mm256_extracti128_si256(high, 1)));
}

// The pair's sums, into first_sums and second_sums where not null; `room`
// where a pixel's sums follow the second's.
AVX2_INLINE void colour_pair(const split_axis& horizontal, const pixel_pair& pair, const std::uint8_t* in,
                             std::int64_t* first_sums, std::int64_t* second_sums, bool room)
{
    const std::uint8_t* a = in + std::size_t{pair.first[0]} * 3;
    const std::uint8_t* b = in + std::size_t{pair.first[1]} * 3;
    const std::int16_t* halves = horizontal.halves.data() + pair.offset;
    __m256i sums_a = _mm256_setzero_si256();
    __m256i sums_b = _mm256_setzero_si256();
    __m256i low;
    __m256i high;
    if (pair.groups <= chunk_groups) {
        colour_groups(a, b, halves, 0, pair.groups, low, high);
        add_joined(low, high, sums_a, sums_b);
    } else {
        for (std::uint32_t start = 0; start < pair.groups; start += chunk_groups) {
            colour_groups(a, b, halves, start, std::min(pair.groups, start + chunk_groups), low, high);
            add_joined(low, high, sums_a, sums_b);
        }
    }
    // Four lanes stored for three sums: the next pixel's store writes over
    // the fourth, and where none follows the sums go through a copy.
    if (first_sums != nullptr && second_sums != nullptr && room) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(first_sums), sums_a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(second_sums), sums_b);
        return;
    }
    alignas(32) std::int64_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums_a);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes + 4), sums_b);
    if (first_sums != nullptr) std::memcpy(first_sums, lanes, 3 * sizeof(std::int64_t));
    if (second_sums != nullptr) std::memcpy(second_sums, lanes + 4, 3 * sizeof(std::int64_t));
}

// Mask pictures: a group's eight samples in 16-bit lanes, one multiply-add
// for the low halves and one for the high.
AVX2_INLINE std::int64_t joined_lanes(std::int32_t low_sum, std::int32_t high_sum)
{
    return std::int64_t{high_sum} * (std::int64_t{1} << low_half_bits) + low_sum;
}

AVX2_INLINE void mask_pair(const split_axis& horizontal, const pixel_pair& pair, const std::uint8_t* in,
                           std::int64_t* first_sums, std::int64_t* second_sums)
{
        const std::uint8_t* a = in + pair.first[0];
        const std::uint8_t* b = in + pair.first[1];
        const std::int16_t* halves = horizontal.halves.data() + pair.offset;
        std::int64_t sum_a = 0;
        std::int64_t sum_b = 0;
        for (std::uint32_t start = 0; start < pair.groups; start += chunk_groups) {
            const std::uint32_t end = std::min(pair.groups, start + chunk_groups);
            __m256i low = _mm256_setzero_si256();
            __m256i high = _mm256_setzero_si256();
            for (std::uint32_t g = start; g < end; ++g) {
                const std::size_t at = std::size_t{g} * taps_per_group;
                const __m256i samples = _mm256_cvtepu8_epi16(
                    _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + at)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + at))));
                low = _mm256_add_epi32(low, _mm256_madd_epi16(samples, load_halves(halves + g * 4 * taps_per_group)));
                high = _mm256_add_epi32(
                    high, _mm256_madd_epi16(samples, load_halves(halves + g * 4 * taps_per_group + 2 * taps_per_group)));
            }
            // Per half: the low sum, then the high.
            const __m256i sums = interleaved_sum(low, high);
            const __m256i both = _mm256_add_epi32(sums, _mm256_shuffle_epi32(sums, 0x4E));
            sum_a += joined_lanes(_mm256_extract_epi32(both, 0), _mm256_extract_epi32(both, 1));
            sum_b += joined_lanes(_mm256_extract_epi32(both, 4), _mm256_extract_epi32(both, 5));
        }
        if (first_sums != nullptr) *first_sums = sum_a;
        if (second_sums != nullptr) *second_sums = sum_b;
}

// The output pixels first_pixel.. in pairs, each pair's pixels in the halves
// of the vectors; out holds the first one's sums.
template <int channels>
AVX2 void horizontal_pairs(const split_axis& horizontal, std::size_t first_pixel,
                           std::span<const std::uint8_t> in, std::int64_t* out, std::size_t pixels)
{
    const std::size_t end = first_pixel + pixels;
    for (std::size_t p = first_pixel / 2; p * 2 < end; ++p) {
        const pixel_pair& pair = horizontal.pairs[p];
        // Only a row narrower than the pair's groups has fewer taps than its
        // lanes would read.
        if (std::size_t{pair.groups} * taps_per_group > horizontal.source) {
            for (std::size_t i = std::max(2 * p, first_pixel); i < std::min(2 * p + 2, end); ++i)
                horizontal_sums_portable(horizontal, i, channels, in, {out + (i - first_pixel) * channels, channels});
            continue;
        }
        // The pixels' sums, null for one outside the slice.
        std::int64_t* first_sums = 2 * p >= first_pixel ? out + (2 * p - first_pixel) * channels : nullptr;
        std::int64_t* second_sums = 2 * p + 1 < end ? out + (2 * p + 1 - first_pixel) * channels : nullptr;
        if constexpr (channels == 3) {
            colour_pair(horizontal, pair, in.data(), first_sums, second_sums, 2 * p + 2 < end);
        } else {
            mask_pair(horizontal, pair, in.data(), first_sums, second_sums);
        }
    }
}

}  // namespace

AVX2 void horizontal_sums_avx2(const split_axis& horizontal, std::size_t first_pixel, int channels,
                               std::span<const std::uint8_t> in, std::span<std::int64_t> out)
{
    if (channels == 1) {
        horizontal_pairs<1>(horizontal, first_pixel, in, out.data(), out.size());
    } else {
        horizontal_pairs<3>(horizontal, first_pixel, in, out.data(), out.size() / 3);
    }
}

namespace {

// A row's weight w for the two products below: its low 32 bits in each
// 64-bit lane, and beside them, swapped, its high 32 bits (all 0 or all 1).
struct row_weight {
    __m256i low;
    __m256i swapped;
};

// The rows' sums for four samples from x on, modulo 2^64, which holds them:
// a sum h times w is lo(h) lo(w) + 2^32 (hi(h) lo(w) + lo(h) hi(w)) there, and
// the second term needs only the 32 bits that one 32-bit multiply keeps.
AVX2_INLINE __m256i gathered(std::span<const std::int64_t* const> rows, const row_weight* weights, std::size_t x)
{
    __m256i low_products = _mm256_setzero_si256();
    __m256i cross_products = _mm256_setzero_si256();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const __m256i row = load4(rows[k] + x);
        low_products = _mm256_add_epi64(low_products, _mm256_mul_epu32(row, weights[k].low));
        cross_products = _mm256_add_epi32(cross_products, _mm256_mullo_epi32(row, weights[k].swapped));
    }
    const __m256i high_mask = _mm256_set1_epi64x(~std::int64_t{0xFFFFFFFF});
    const __m256i cross = _mm256_add_epi64(_mm256_and_si256(cross_products, high_mask),
                                           _mm256_slli_epi64(cross_products, 32));
    return rounded_lanes(_mm256_add_epi64(low_products, cross));
}

}  // namespace

AVX2 void vertical_bytes_avx2(std::span<const std::int64_t* const> rows,
                              std::span<const std::int32_t> weights, std::span<std::uint8_t> out)
{
    row_weight broadcast[most_gathered_rows];
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto low = static_cast<std::uint32_t>(weights[k]);
        const auto high = static_cast<std::uint32_t>(weights[k] >> 31);
        broadcast[k].low = _mm256_set1_epi64x(static_cast<std::int64_t>(low));
        broadcast[k].swapped = _mm256_set1_epi64x(static_cast<std::int64_t>(std::uint64_t{low} << 32 | high));
    }
    std::size_t x = 0;
    for (; x + 16 <= out.size(); x += 16) {
        store16(out.data() + x, gathered(rows, broadcast, x), gathered(rows, broadcast, x + 4),
                gathered(rows, broadcast, x + 8), gathered(rows, broadcast, x + 12));
    }
    vertical_bytes_portable_from(x, rows, weights, out);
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
