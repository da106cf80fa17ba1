#include "companions/jpeg/jpeg_scans.h"

namespace companions::jpeg_codec {

namespace {

constexpr std::uint8_t marker_prefix = 0xFF;
constexpr std::uint8_t start_of_scan = 0xDA;
constexpr std::uint8_t end_of_image = 0xD9;

// FF 00 is a coded FF byte, FF FF fill before a marker, and the restart
// markers and TEM stand alone, without a length.
bool stands_alone(std::uint8_t code)
{
    return code == 0x00 || code == marker_prefix || code == 0x01 || (code >= 0xD0 && code <= 0xD7);
}

}  // namespace

std::size_t count_scans(std::span<const std::uint8_t> data)
{
    std::size_t scans = 1;
    for (std::size_t at = 0; at + 1 < data.size();) {
        if (data[at] != marker_prefix) {
            ++at;
            continue;
        }
        const std::uint8_t code = data[at + 1];
        if (code == end_of_image) break;
        if (stands_alone(code)) {
            at += code == marker_prefix ? 1 : 2;
            continue;
        }
        if (at + 3 >= data.size()) break;
        if (code == start_of_scan) ++scans;
        at += 2 + (std::size_t{data[at + 2]} << 8 | data[at + 3]);
    }
    return scans;
}

std::optional<long> memory_left_after_holding(std::size_t held_bytes, long limit)
{
    if (held_bytes >= static_cast<std::size_t>(limit)) return std::nullopt;
    return limit - static_cast<long>(held_bytes);
}

}  // namespace companions::jpeg_codec
