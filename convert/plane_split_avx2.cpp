// The AVX2 form of the plane split, built for x86-64 only.
#include <immintrin.h>

#include <cstddef>

#include "convert/plane_split.h"

namespace convert {

namespace {

// Byte j of plane k comes from byte 3j + k of 16 pixels' 48 bytes, which lie in
// three 16-byte vectors; one shuffle per vector picks its share for a plane
// (0x80 picks nothing) and the three shares are or-ed together.
struct plane_picks {
    std::uint8_t from[3][3][16];  // [plane][vector][byte]
};

constexpr plane_picks make_plane_picks()
{
    plane_picks picks{};
    for (int plane = 0; plane < 3; ++plane) {
        for (int vector = 0; vector < 3; ++vector) {
            for (int j = 0; j < 16; ++j) {
                const int source = 3 * j + plane - 16 * vector;
                picks.from[plane][vector][j] =
                    source >= 0 && source < 16 ? static_cast<std::uint8_t>(source) : 0x80;
            }
        }
    }
    return picks;
}

constexpr plane_picks picks = make_plane_picks();

__attribute__((target("avx2"))) void split_avx2(const std::uint8_t* rgb, std::uint8_t* red,
                                                std::uint8_t* green, std::uint8_t* blue, std::size_t pixels)
{
    // Each 128-bit lane handles its own 16 pixels: two groups of 16 at a time.
    __m256i pick[3][3];
    for (int plane = 0; plane < 3; ++plane) {
        for (int vector = 0; vector < 3; ++vector) {
            pick[plane][vector] = _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(picks.from[plane][vector])));
        }
    }
    std::uint8_t* planes[3] = {red, green, blue};
    std::size_t j = 0;
    for (; j + 32 <= pixels; j += 32) {
        const std::uint8_t* low = rgb + 3 * j;
        const std::uint8_t* high = low + 48;
        __m256i vectors[3];
        for (int vector = 0; vector < 3; ++vector) {
            vectors[vector] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(high + 16 * vector),
                                                  reinterpret_cast<const __m128i*>(low + 16 * vector));
        }
        for (int plane = 0; plane < 3; ++plane) {
            const __m256i bytes =
                _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(vectors[0], pick[plane][0]),
                                                _mm256_shuffle_epi8(vectors[1], pick[plane][1])),
                                _mm256_shuffle_epi8(vectors[2], pick[plane][2]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[plane] + j), bytes);
        }
    }
    // The last pixels, fewer than a vector's worth, as the portable form splits them.
    const std::size_t rest = pixels - j;
    split_planes_portable({rgb + 3 * j, 3 * rest}, {red + j, rest}, {green + j, rest}, {blue + j, rest});
}

}  // namespace

void split_planes_avx2(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> red,
                       std::span<std::uint8_t> green, std::span<std::uint8_t> blue)
{
    split_avx2(rgb.data(), red.data(), green.data(), blue.data(), red.size());
}

}  // namespace convert
