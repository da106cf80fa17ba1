#pragma once

#include <cstdint>
#include <span>

namespace convert {

// Pixel j of rgb becomes red[j], green[j], blue[j]; rgb holds three bytes per
// pixel of the planes, which are all of one length.
void join_planes(std::span<const std::uint8_t> red, std::span<const std::uint8_t> green,
                 std::span<const std::uint8_t> blue, std::span<std::uint8_t> rgb);

// The forms behind join_planes, so that tests and benchmarks can check each;
// the AVX2 one exists on x86-64 only and runs only where pic::has_avx2().
void join_planes_portable(std::span<const std::uint8_t> red, std::span<const std::uint8_t> green,
                          std::span<const std::uint8_t> blue, std::span<std::uint8_t> rgb);
#if defined(__x86_64__)
void join_planes_avx2(std::span<const std::uint8_t> red, std::span<const std::uint8_t> green,
                      std::span<const std::uint8_t> blue, std::span<std::uint8_t> rgb);
#endif

}  // namespace convert
