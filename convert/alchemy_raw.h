#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "pic/pic_header.h"

namespace convert {

inline constexpr std::size_t alchemy_raw_header_bytes = 32;

// "mhwanh", 0x00 0x04, width and height big-endian, twenty zero bytes.
std::array<std::uint8_t, alchemy_raw_header_bytes> alchemy_raw_header(pic::pic_header header);

// What the start of a file says about it: the picture's size when it is the RAW
// that alchemy_raw_header writes; otherwise `failure` says in one line what was
// found instead, and is empty on success: "not an Alchemy RAW file: ...", or,
// for a RAW file of a kind that is not read, one that says what is `not
// supported`. A header that ends early is `truncated`. The caller names the file.
struct alchemy_raw_reading {
    pic::pic_header header;
    std::string failure;
    bool truncated = false;
    bool not_supported = false;
};

// `start` holds the file's first bytes, as many of the header's 32 as it has.
// Other writers of the format put a palette or other fields in the twenty
// bytes, so a byte there that is not zero is refused rather than read past.
alchemy_raw_reading read_alchemy_raw_header(std::span<const std::uint8_t> start);

}  // namespace convert
