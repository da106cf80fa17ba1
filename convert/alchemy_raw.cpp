/*
 * Builds the 32-byte header of an Alchemy RAW file and reads one back from a file's first bytes.
 * Reading checks the magic, the version, the zero bytes and last the length, and stops at the
 * first that does not hold. Each check looks only at bytes that are present, so a short input is
 * never read past its end. A refusal carries a one-line message, and flags tell a cut or
 * unsupported file from a foreign one.
 */
#include "convert/alchemy_raw.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace convert {

namespace {

constexpr std::string_view magic = "mhwanh";
constexpr std::size_t version_offset = 6;
constexpr std::uint8_t version[2] = {0x00, 0x04};
// Six bytes of magic, two of version and two each for width and height come before the zeros.
constexpr std::size_t zeros_offset = 12;

std::string hex(std::uint8_t byte)
{
    // Four characters and the closing zero, as in 0x0A.
    char text[5];
    std::snprintf(text, sizeof text, "0x%02X", unsigned{byte});
    return text;
}

// The bytes as a quoted string a terminal shows safely.
std::string quoted(std::span<const std::uint8_t> bytes)
{
    std::string text = "\"";
    for (const std::uint8_t byte : bytes) {
        // The quote and the backslash are escaped too, so that neither can be taken for the
        // string's end or for an escape. A newline comes out as \x0A.
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            text += static_cast<char>(byte);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", unsigned{byte});
            text += escape;
        }
    }
    return text + "\"";
}

alchemy_raw_reading refused(std::string failure)
{
    // Both flags stay false here; the reader sets the one that applies afterwards.
    return {{0, 0}, std::move(failure)};
}

}  // namespace

std::array<std::uint8_t, alchemy_raw_header_bytes> alchemy_raw_header(pic::pic_header header)
{
    // The braces zero the whole array. The last twenty bytes are not written again, and the reader
    // refuses a header where they are not 0.
    std::array<std::uint8_t, alchemy_raw_header_bytes> bytes{};
    std::copy(magic.begin(), magic.end(), bytes.begin());
    bytes[version_offset] = version[0];
    bytes[version_offset + 1] = version[1];
    // High byte first: a width of 640, 0x0280, is stored as 0x02 0x80.
    bytes[8] = static_cast<std::uint8_t>(header.width >> 8);
    bytes[9] = static_cast<std::uint8_t>(header.width & 0xFF);
    bytes[10] = static_cast<std::uint8_t>(header.height >> 8);
    bytes[11] = static_cast<std::uint8_t>(header.height & 0xFF);
    return bytes;
}

alchemy_raw_reading read_alchemy_raw_header(std::span<const std::uint8_t> start)
{
    // What is there is judged before what is missing: a short file of another
    // kind is named as such, not as a cut RAW file.
    if (start.empty()) return refused("not an Alchemy RAW file: the input is empty");
    // A short input is compared as far as it goes: "mhw" passes here and is reported as a cut
    // header below.
    const auto head = start.first(std::min(start.size(), magic.size()));
    if (!std::equal(head.begin(), head.end(), magic.begin())) {
        return refused("not an Alchemy RAW file: it starts with " + quoted(head) + ", not \"mhwanh\"");
    }
    // Judged only when both version bytes are there; an input of seven bytes goes on to the length
    // check.
    if (start.size() >= version_offset + 2 &&
        (start[version_offset] != version[0] || start[version_offset + 1] != version[1])) {
        alchemy_raw_reading other_version =
            refused("Alchemy RAW version " + hex(start[version_offset]) + " " +
                    hex(start[version_offset + 1]) + " is not supported; only 0x00 0x04 is");
        other_version.not_supported = true;
        return other_version;
    }
    for (std::size_t i = zeros_offset; i < std::min(start.size(), alchemy_raw_header_bytes); ++i) {
        if (start[i] != 0) {
            alchemy_raw_reading extended =
                refused("Alchemy RAW header byte " + std::to_string(i) + " is " + hex(start[i]) +
                        ", not 0: palettes and other extensions are not supported");
            extended.not_supported = true;
            return extended;
        }
    }
    // Whatever is present agrees with the format, so the only thing left to refuse is a missing
    // rest.
    if (start.size() < alchemy_raw_header_bytes) {
        alchemy_raw_reading cut =
            refused("the RAW header has " + std::to_string(start.size()) + " of its 32 bytes");
        cut.truncated = true;
        return cut;
    }
    // The shift binds tighter than the or, and both work on int: 0x02 and 0x80 give 512 + 128 =
    // 640, which the cast brings back to 16 bits without loss.
    return {{static_cast<std::uint16_t>(start[8] << 8 | start[9]),
             static_cast<std::uint16_t>(start[10] << 8 | start[11])},
            {}};
}

}  // namespace convert
