#pragma once

#include <cstdint>
#include <string>

#include "companions/png/png_samples.h"

// The PNG files png2pic takes: sides a PIC header can hold, a gray file for
// --as-mask, and an interlaced file small enough to hold whole, since its rows
// come in seven passes over the whole image.
namespace companions::png_limits {

inline constexpr std::uint64_t interlaced_bytes_limit = std::uint64_t{256} << 20;

// Why a file of this kind and size is refused, or empty when it is taken.
std::string size_refusal(const png_samples::sample_format& format, std::uint32_t width, std::uint32_t height,
                         bool interlaced, bool as_mask);

}  // namespace companions::png_limits
