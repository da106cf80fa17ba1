// The AVX2 form of the composite, built for x86-64 only.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "maskcomp/composite_kernel.h"

namespace maskcomp {

namespace {

// Thirty-two channel bytes under their mask bytes. With n = 255 - m, the mix
// m * B + n * P is m * (B - 128) + n * (P - 128) + 128 * 255: one multiply-add of
// unsigned mask bytes by signed, offset pixel bytes per channel, whose sum always
// fits 16 signed bits because m + n = 255. x / 255 is then (x * 0x8081) >> 23,
// exact for every 16-bit x.
__attribute__((target("avx2"), always_inline)) inline __m256i mix_words(__m256i shares, __m256i pixels)
{
    const __m256i mixed =
        _mm256_add_epi16(_mm256_maddubs_epi16(shares, pixels), _mm256_set1_epi16(128 * 255));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(mixed, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

__attribute__((target("avx2"), always_inline)) inline __m256i mix_bytes(__m256i p, __m256i b, __m256i m)
{
    const __m256i offset = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i n = _mm256_xor_si256(m, _mm256_set1_epi8(static_cast<char>(0xFF)));
    const __m256i signed_b = _mm256_xor_si256(b, offset);
    const __m256i signed_p = _mm256_xor_si256(p, offset);
    // unpack and pack both work within 128-bit lanes, so the byte order survives.
    const __m256i low = mix_words(_mm256_unpacklo_epi8(m, n), _mm256_unpacklo_epi8(signed_b, signed_p));
    const __m256i high = mix_words(_mm256_unpackhi_epi8(m, n), _mm256_unpackhi_epi8(signed_b, signed_p));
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

// The 96 bytes of a 32-pixel group whose mask is solid.
__attribute__((target("avx2"), always_inline)) inline void copy_group(const std::uint8_t* from,
                                                                      std::uint8_t* to)
{
    for (int k = 0; k < 3; ++k) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32 * k),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32 * k)));
    }
}

// Whole groups of 32 pixels while every mask window read stays within `pixels`;
// returns how many pixels it composited.
__attribute__((target("avx2"))) std::size_t composite_groups(const std::uint8_t* picture,
                                                             const std::uint8_t* background,
                                                             const std::uint8_t* mask, std::uint8_t* out,
                                                             std::size_t pixels)
{
    constexpr std::size_t group = 32;
    // The last window read reaches 37 mask bytes into a group.
    constexpr std::size_t reach = 37;
    const __m256i all_ones = _mm256_set1_epi8(-1);
    std::size_t i = 0;
    for (; i + reach <= pixels; i += group) {
        const __m256i shares = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
        const std::size_t at = 3 * i;
        const bool only_top = _mm256_testz_si256(shares, shares) != 0;
        if (only_top || _mm256_testc_si256(shares, all_ones)) {
            copy_group(only_top ? picture + at : background + at, out + at);
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const std::size_t byte = at + 32 * static_cast<std::size_t>(k);
            const auto p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(picture + byte));
            const auto b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(background + byte));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + byte),
                                mix_bytes(p, b, spread_mask(mask + i, k)));
        }
    }
    return i;
}

__attribute__((target("avx2"))) void composite_avx2(const std::uint8_t* picture,
                                                    const std::uint8_t* background, const std::uint8_t* mask,
                                                    std::uint8_t* out, std::size_t pixels)
{
    std::size_t done = composite_groups(picture, background, mask, out, pixels);
    // The last pixels go through the same groups in padded copies of their own.
    constexpr std::size_t padded = 96;
    while (done < pixels) {
        const std::size_t count = std::min<std::size_t>(pixels - done, 64);
        std::array<std::uint8_t, padded> shares{};
        std::array<std::uint8_t, padded * 3> top{};
        std::array<std::uint8_t, padded * 3> back{};
        std::array<std::uint8_t, padded * 3> mixed{};
        std::memcpy(shares.data(), mask + done, count);
        std::memcpy(top.data(), picture + 3 * done, 3 * count);
        std::memcpy(back.data(), background + 3 * done, 3 * count);
        composite_groups(top.data(), back.data(), shares.data(), mixed.data(), padded);
        std::memcpy(out + 3 * done, mixed.data(), 3 * count);
        done += count;
    }
}

}  // namespace

void composite_row_avx2(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> background,
                        std::span<const std::uint8_t> mask, std::span<std::uint8_t> out)
{
    composite_avx2(picture.data(), background.data(), mask.data(), out.data(), mask.size());
}

}  // namespace maskcomp
