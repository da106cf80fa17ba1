// Built on x86-64 only; join_planes calls it only where pic::has_avx2().
#include <immintrin.h>

#include <cstddef>

#include "convert/plane_join.h"

namespace convert {

namespace {

// Byte i of the 48 that 16 pixels fill is byte i / 3 of plane i % 3. Each of
// the three 16-byte output vectors takes its bytes from all three planes' 16:
// one shuffle a plane picks its share (0x80 picks nothing) and the three shares
// are or-ed together.
struct rgb_picks {
    std::uint8_t from[3][3][16];  // [output vector][plane][byte]
};

constexpr rgb_picks make_rgb_picks()
{
    rgb_picks picks{};
    for (int vector = 0; vector < 3; ++vector) {
        for (int plane = 0; plane < 3; ++plane) {
            for (int i = 0; i < 16; ++i) {
                const int byte = 16 * vector + i;
                picks.from[vector][plane][i] = byte % 3 == plane ? static_cast<std::uint8_t>(byte / 3) : 0x80;
            }
        }
    }
    return picks;
}

constexpr rgb_picks picks = make_rgb_picks();

__attribute__((target("avx2"))) void join_avx2(const std::uint8_t* red, const std::uint8_t* green,
                                               const std::uint8_t* blue, std::uint8_t* rgb,
                                               std::size_t pixels)
{
    // Each 128-bit lane joins its own 16 pixels: 32 at a time.
    __m256i pick[3][3];
    for (int vector = 0; vector < 3; ++vector) {
        for (int plane = 0; plane < 3; ++plane) {
            pick[vector][plane] = _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(picks.from[vector][plane])));
        }
    }
    const std::uint8_t* planes[3] = {red, green, blue};
    std::size_t j = 0;
    for (; j + 32 <= pixels; j += 32) {
        __m256i bytes[3];
        for (int plane = 0; plane < 3; ++plane) {
            bytes[plane] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(planes[plane] + j));
        }
        std::uint8_t* low = rgb + 3 * j;
        std::uint8_t* high = low + 48;
        for (int vector = 0; vector < 3; ++vector) {
            const __m256i joined =
                _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(bytes[0], pick[vector][0]),
                                                _mm256_shuffle_epi8(bytes[1], pick[vector][1])),
                                _mm256_shuffle_epi8(bytes[2], pick[vector][2]));
            _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(high + 16 * vector),
                                 reinterpret_cast<__m128i*>(low + 16 * vector), joined);
        }
    }
    for (; j < pixels; ++j) {
        rgb[3 * j] = red[j];
        rgb[3 * j + 1] = green[j];
        rgb[3 * j + 2] = blue[j];
    }
}

}  // namespace

void join_planes_avx2(std::span<const std::uint8_t> red, std::span<const std::uint8_t> green,
                      std::span<const std::uint8_t> blue, std::span<std::uint8_t> rgb)
{
    join_avx2(red.data(), green.data(), blue.data(), rgb.data(), red.size());
}

}  // namespace convert
