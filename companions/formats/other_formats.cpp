/*
 * Recognises picture formats by their opening bytes and words the message for a file refused as
 * the wrong kind. wrong_format passes the bytes to recognise_other_format and looks up the result
 * with names_of; bytes that match no signature give the plain "is not" message instead.
 */
#include "companions/formats/other_formats.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "filters/shown_name.h"

namespace companions {
namespace {

// The size is checked first so that the comparison stays inside the bytes. The cast matters where
// char is signed: '\x89' would be negative there and never equal the byte 0x89.
bool starts_with(std::span<const std::uint8_t> bytes, std::string_view signature)
{
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin(),
                      [](char s, std::uint8_t b) { return static_cast<std::uint8_t>(s) == b; });
}

// "P1" to "P7" and the white space that must follow the magic.
bool is_netpbm(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 3 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '7') return false;
    const std::uint8_t next = bytes[2];
    return next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '\v' || next == '\f';
}

}  // namespace

std::optional<other_format> recognise_other_format(std::span<const std::uint8_t> first_bytes)
{
    using namespace std::string_view_literals;
    if (starts_with(first_bytes, "\x89PNG\r\n\x1a\n"sv)) return other_format::png;
    if (starts_with(first_bytes, "\xff\xd8\xff"sv)) return other_format::jpeg;
    if (starts_with(first_bytes, "GIF87a"sv) || starts_with(first_bytes, "GIF89a"sv))
        return other_format::gif;
    // The sv suffix keeps the zero byte in the signature's length, so all four bytes are compared;
    // a plain C string would end at the zero.
    if (starts_with(first_bytes, "II*\0"sv) || starts_with(first_bytes, "MM\0*"sv)) return other_format::tiff;
    if (starts_with(first_bytes, "mhwanh"sv)) return other_format::alchemy_raw;
    // "RIFF", the size of what follows, then the kind of RIFF file.
    if (starts_with(first_bytes, "RIFF"sv) &&
        starts_with(first_bytes.subspan(std::min<std::size_t>(8, first_bytes.size())), "WEBP"sv))
        return other_format::webp;
    if (is_netpbm(first_bytes)) return other_format::netpbm;
    if (starts_with(first_bytes, "BM"sv)) return other_format::bmp;
    return std::nullopt;
}

const other_format_names& names_of(other_format format)
{
    // The rows must stay in the order of other_format's values, which index them: tiff has the
    // value 4 and takes the fifth row. The table is static, so the reference returned stays valid.
    static constexpr std::array<other_format_names, 8> names{{
        {"png", "a PNG file", "png2pic"},
        {"jpeg", "a JPEG file", "jpeg2pic"},
        {"gif", "a GIF file", nullptr},
        {"bmp", "a BMP file", nullptr},
        {"tiff", "a TIFF file", nullptr},
        {"netpbm", "a netpbm file", "ppm2pic"},
        {"alchemy-raw", "an Alchemy RAW file", "raw2pic"},
        {"webp", "a WebP file", nullptr},
    }};
    return names[static_cast<std::size_t>(format)];
}

std::string wrong_format(const std::string& name, std::span<const std::uint8_t> first_bytes,
                         const char* expected)
{
    const std::string shown = filters::shown_name(name);
    const std::optional<other_format> format = recognise_other_format(first_bytes);
    if (!format) return shown + " is not " + expected;
    const other_format_names& names = names_of(*format);
    std::string said = shown + " is " + names.described + ", not " + expected;
    // Formats without a converter end at the expected kind: "in.gif is a GIF file, not a PIC
    // picture".
    if (names.companion != nullptr) said += std::string(" (") + names.companion + " turns it into one)";
    return said;
}

}  // namespace companions
