/*
 * Puts header words together from single bytes by shifting, so the result does not depend on the
 * machine's own byte order or on alignment. Nothing here checks bounds: the caller must make sure
 * that the whole word lies inside the span.
 */
#pragma once

#include <cstdint>
#include <span>

// Words of a header in the byte order its format gives them, from `at` on.
namespace companions {

inline std::uint32_t big_endian_16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} << 8 | bytes[at + 1];
}

inline std::uint32_t big_endian_32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return big_endian_16(bytes, at) << 16 | big_endian_16(bytes, at + 2);
}

inline std::uint32_t little_endian_16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t{bytes[at + 1]} << 8 | bytes[at];
}

inline std::uint32_t little_endian_24(std::span<const std::uint8_t> bytes, std::size_t at)
{
    // The bytes 01 02 03 give 0x030201.
    return std::uint32_t{bytes[at + 2]} << 16 | little_endian_16(bytes, at);
}

inline std::uint32_t little_endian_32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return little_endian_16(bytes, at + 2) << 16 | little_endian_16(bytes, at);
}

}  // namespace companions
