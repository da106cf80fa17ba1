#include "companions/picinfo/plain_size_facts.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "companions/picinfo/byte_order.h"

namespace companions {

namespace {

// The most bytes any of these headers needs.
constexpr std::size_t header_bytes = 30;

format_facts refused(format_facts facts, header_state state, std::string problem)
{
    facts.state = state;
    facts.problem = std::move(problem);
    return facts;
}

format_facts sized(format_facts facts, std::uint32_t width, std::uint32_t height)
{
    facts.width = width;
    facts.height = height;
    return facts;
}

std::string_view text_of(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length)
{
    return {reinterpret_cast<const char*>(bytes.data() + at), length};
}

// The logical screen's size, after "GIF89a".
format_facts gif(format_facts facts, std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 10) return refused(facts, header_state::cut, "the file ends before the screen's size");
    return sized(facts, little_endian_16(bytes, 6), little_endian_16(bytes, 8));
}

// The file header, then the size of the info header that follows it: 12 for
// the oldest, with 16-bit sides; 16 and more for the rest, with 32-bit
// signed ones, a negative height meaning the rows run top down.
format_facts bmp(format_facts facts, std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 18) return refused(facts, header_state::cut, "the file ends before the info header");
    const std::uint32_t info = little_endian_32(bytes, 14);
    if (info < 12 || (info > 12 && info < 16) || info > 124) {
        return refused(facts, header_state::damaged, "an info header of " + std::to_string(info) + " bytes");
    }
    if (bytes.size() < 26) return refused(facts, header_state::cut, "the file ends inside the info header");
    if (info == 12) return sized(facts, little_endian_16(bytes, 18), little_endian_16(bytes, 20));
    const auto width = static_cast<std::int32_t>(little_endian_32(bytes, 18));
    const auto height = static_cast<std::int32_t>(little_endian_32(bytes, 22));
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min()) {
        return refused(
            facts, header_state::damaged,
            "the info header gives a size of " + std::to_string(width) + " x " + std::to_string(height));
    }
    return sized(facts, static_cast<std::uint32_t>(width),
                 static_cast<std::uint32_t>(height < 0 ? -height : height));
}

// "RIFF", a size, "WEBP", then the first chunk: VP8 (lossy) with its frame's
// start code and 14-bit sides, VP8L (lossless) with its signature byte and
// sides less one in 14 bits each, or VP8X (extended) with the canvas's sides
// less one in 24 bits each and a flag for alpha.
format_facts webp(format_facts facts, std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 20) return refused(facts, header_state::cut, "the file ends before its first chunk");
    const std::string_view chunk = text_of(bytes, 12, 4);
    const auto cut = [&facts] {
        return refused(facts, header_state::cut, "the file ends inside its first chunk");
    };
    if (chunk == "VP8 ") {
        if (bytes.size() < 30) return cut();
        if (bytes[23] != 0x9D || bytes[24] != 0x01 || bytes[25] != 0x2A)
            return refused(facts, header_state::damaged, "the VP8 chunk has no frame start code");
        facts.alpha = false;
        return sized(facts, little_endian_16(bytes, 26) & 0x3FFF, little_endian_16(bytes, 28) & 0x3FFF);
    }
    if (chunk == "VP8L") {
        if (bytes.size() < 25) return cut();
        if (bytes[20] != 0x2F)
            return refused(facts, header_state::damaged, "the VP8L chunk has no signature byte");
        const std::uint32_t bits = little_endian_32(bytes, 21);
        facts.alpha = (bits >> 28 & 1) != 0;
        return sized(facts, (bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1);
    }
    if (chunk == "VP8X") {
        if (bytes.size() < 30) return cut();
        facts.alpha = (bytes[20] & 0x10) != 0;
        return sized(facts, little_endian_24(bytes, 24) + 1, little_endian_24(bytes, 27) + 1);
    }
    return refused(facts, header_state::damaged, "the first chunk is not VP8, VP8L or VP8X");
}

// "mhwanh", the version, then the sides high byte first.
format_facts alchemy_raw(format_facts facts, std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 12) return refused(facts, header_state::cut, "the file ends before its size");
    return sized(facts, big_endian_16(bytes, 8), big_endian_16(bytes, 10));
}

}  // namespace

format_facts read_plain_size_facts(other_format format, byte_source& source)
{
    std::array<std::uint8_t, header_bytes> head{};
    const std::span<const std::uint8_t> bytes = std::span(head).first(source.read(head));
    const format_facts facts{format};
    switch (format) {
        case other_format::gif:
            return gif(facts, bytes);
        case other_format::bmp:
            return bmp(facts, bytes);
        case other_format::webp:
            return webp(facts, bytes);
        case other_format::alchemy_raw:
            return alchemy_raw(facts, bytes);
        default:
            return facts;
    }
}

}  // namespace companions
