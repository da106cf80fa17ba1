#include "convert/alchemy_raw.h"

#include <algorithm>
#include <string_view>

namespace convert {

std::array<std::uint8_t, alchemy_raw_header_bytes> alchemy_raw_header(pic::pic_header header)
{
    constexpr std::string_view magic = "mhwanh";
    std::array<std::uint8_t, alchemy_raw_header_bytes> bytes{};
    std::copy(magic.begin(), magic.end(), bytes.begin());
    bytes[6] = 0x00;
    bytes[7] = 0x04;
    bytes[8] = static_cast<std::uint8_t>(header.width >> 8);
    bytes[9] = static_cast<std::uint8_t>(header.width & 0xFF);
    bytes[10] = static_cast<std::uint8_t>(header.height >> 8);
    bytes[11] = static_cast<std::uint8_t>(header.height & 0xFF);
    return bytes;
}

}  // namespace convert
