#include "maskcomp/composite_kernel.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "pic/cpu_features.h"

namespace maskcomp {

namespace {

constexpr std::uint8_t only_picture = 0;
constexpr std::uint8_t only_background = 255;

// x / 255 rounded down, exact for every x up to 255 * 255 and free of division.
std::uint16_t divide_by_255(std::uint16_t x)
{
    return static_cast<std::uint16_t>((x + 1 + (x >> 8)) >> 8);
}

constexpr std::size_t block_pixels = 64;

void mix_block(const std::uint8_t* picture, const std::uint8_t* background, const std::uint8_t* mask,
               std::uint8_t* out, std::size_t pixels)
{
    // Each mask byte spread over its pixel's three channels, so that the mixing
    // loop runs over plain bytes.
    std::array<std::uint8_t, block_pixels * 3> channel_mask;
    for (std::size_t i = 0; i < pixels; ++i) {
        channel_mask[3 * i] = mask[i];
        channel_mask[3 * i + 1] = mask[i];
        channel_mask[3 * i + 2] = mask[i];
    }
    const std::size_t bytes = pixels * 3;
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::uint16_t m = channel_mask[i];
        const auto mixed = static_cast<std::uint16_t>(m * background[i] + (255 - m) * picture[i]);
        out[i] = static_cast<std::uint8_t>(divide_by_255(mixed));
    }
}

// Masks are mostly solid: a block of one side only is copied.
void composite_portable(const std::uint8_t* picture, const std::uint8_t* background, const std::uint8_t* mask,
                        std::uint8_t* out, std::size_t pixels)
{
    for (std::size_t first = 0; first < pixels; first += block_pixels) {
        const std::size_t count = std::min(block_pixels, pixels - first);
        const std::uint8_t* shares = mask + first;
        const std::size_t offset = first * 3;
        if (std::all_of(shares, shares + count, [](std::uint8_t m) { return m == only_picture; })) {
            std::memcpy(out + offset, picture + offset, count * 3);
        } else if (std::all_of(shares, shares + count, [](std::uint8_t m) { return m == only_background; })) {
            std::memcpy(out + offset, background + offset, count * 3);
        } else {
            mix_block(picture + offset, background + offset, shares, out + offset, count);
        }
    }
}

// Sixteen channel words under their mask words. The mix is rewritten as
// 255 * P + m * (B - P), one multiply instead of two: in 16-bit arithmetic that
// wraps, the sum still comes out exact, as it lies between 0 and 255 * 255. x / 255
// is then (x * 0x8081) >> 23, exact for every 16-bit x.
__attribute__((target("avx2"), always_inline)) inline __m256i mix_words(__m256i p, __m256i b, __m256i m)
{
    const __m256i scaled = _mm256_sub_epi16(_mm256_slli_epi16(p, 8), p);
    const __m256i mixed = _mm256_add_epi16(scaled, _mm256_mullo_epi16(m, _mm256_sub_epi16(b, p)));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(mixed, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

__attribute__((target("avx2"), always_inline)) inline __m256i mix_bytes(__m256i p, __m256i b, __m256i m)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = mix_words(_mm256_unpacklo_epi8(p, zero), _mm256_unpacklo_epi8(b, zero),
                                  _mm256_unpacklo_epi8(m, zero));
    const __m256i high = mix_words(_mm256_unpackhi_epi8(p, zero), _mm256_unpackhi_epi8(b, zero),
                                   _mm256_unpackhi_epi8(m, zero));
    return _mm256_packus_epi16(low, high);
}

// Output byte j of a 32-pixel group belongs to pixel j / 3. Vector k holds
// bytes 32k to 32k + 31, whose mask bytes all lie in the 16 bytes from pixel
// 0, 10 or 21; each lane picks its own from a copy of those 16.
__attribute__((target("avx2"), always_inline)) inline __m256i spread_mask(const std::uint8_t* mask, int k)
{
    alignas(32) static constexpr std::uint8_t picks[3][32] = {
        {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10},
        {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11},
        {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10}};
    constexpr int starts[3] = {0, 10, 21};
    const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + starts[k]));
    return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(window),
                               _mm256_load_si256(reinterpret_cast<const __m256i*>(picks[k])));
}

__attribute__((target("avx2"))) void composite_avx2(const std::uint8_t* picture,
                                                    const std::uint8_t* background, const std::uint8_t* mask,
                                                    std::uint8_t* out, std::size_t pixels)
{
    constexpr std::size_t group = 32;
    // The last window read reaches 37 mask bytes into a group.
    constexpr std::size_t reach = 37;
    const __m256i all_ones = _mm256_set1_epi8(-1);
    std::size_t i = 0;
    for (; i + reach <= pixels; i += group) {
        const __m256i shares = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
        const std::uint8_t* from = nullptr;
        if (_mm256_testz_si256(shares, shares)) {
            from = picture;
        } else if (_mm256_testc_si256(shares, all_ones)) {
            from = background;
        }
        for (int k = 0; k < 3; ++k) {
            const std::size_t at = 3 * i + 32 * static_cast<std::size_t>(k);
            const auto p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>((from ? from : picture) + at));
            __m256i result = p;
            if (from == nullptr) {
                const auto b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(background + at));
                result = mix_bytes(p, b, spread_mask(mask + i, k));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), result);
        }
    }
    composite_portable(picture + 3 * i, background + 3 * i, mask + i, out + 3 * i, pixels - i);
}

}  // namespace

void composite_row_portable(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> background,
                            std::span<const std::uint8_t> mask, std::span<std::uint8_t> out)
{
    composite_portable(picture.data(), background.data(), mask.data(), out.data(), mask.size());
}

void composite_row_avx2(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> background,
                        std::span<const std::uint8_t> mask, std::span<std::uint8_t> out)
{
    composite_avx2(picture.data(), background.data(), mask.data(), out.data(), mask.size());
}

void composite_row(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> background,
                   std::span<const std::uint8_t> mask, std::span<std::uint8_t> out)
{
    if (pic::has_avx2()) {
        composite_row_avx2(picture, background, mask, out);
    } else {
        composite_row_portable(picture, background, mask, out);
    }
}

}  // namespace maskcomp
