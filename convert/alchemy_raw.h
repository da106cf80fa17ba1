#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pic/pic_header.h"

namespace convert {

inline constexpr std::size_t alchemy_raw_header_bytes = 32;

// "mhwanh", 0x00 0x04, width and height big-endian, twenty zero bytes.
std::array<std::uint8_t, alchemy_raw_header_bytes> alchemy_raw_header(pic::pic_header header);

}  // namespace convert
