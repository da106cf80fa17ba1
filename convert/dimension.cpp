#include "convert/dimension.h"

#include "pic/pic_header.h"

namespace convert {

std::optional<std::uint16_t> read_dimension(std::string_view text)
{
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked at every digit, so that no length of digits overflows.
        if (value > pic::max_pic_side) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace convert
