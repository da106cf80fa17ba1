/*
 * Turns bytes that may or may not be UTF-8 into a quoted JSON string that is. The appending loop
 * asks sequence_length about each position: a good sequence is copied or escaped, a broken one is
 * replaced. Either way at least one byte is passed, so the loop ends.
 */
#include "companions/picinfo/json_text.h"

#include <cstddef>
#include <cstdint>

namespace companions {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

bool is_continuation(std::uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at text[at], or 0; `consumed`
// is then how many bytes the broken start spans (at least one), so that each
// maximal broken part becomes one U+FFFD.
std::size_t sequence_length(std::string_view text, std::size_t at, std::size_t& consumed)
{
    const auto lead = static_cast<std::uint8_t>(text[at]);
    consumed = 1;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Only the second byte's range can be narrower than 80 to BF, depending on the lead; later
    // bytes need just be continuation bytes.
    std::uint8_t second_low = 0x80;
    std::uint8_t second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) second_low = 0xA0;   // overlong
        if (lead == 0xED) second_high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) second_low = 0x90;   // overlong
        if (lead == 0xF4) second_high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= text.size()) return 0;
        const auto byte = static_cast<std::uint8_t>(text[at + i]);
        const bool fits = i == 1 ? byte >= second_low && byte <= second_high : is_continuation(byte);
        if (!fits) return 0;
        // Bytes that fitted belong to the broken part if a later one fails: E2 82 41 gives one
        // U+FFFD for E2 82, then 41 is read afresh as the letter A. ED A0 80 fails at its second
        // byte, so it gives three.
        consumed = i + 1;
    }
    return length;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        std::size_t consumed = 0;
        const std::size_t length = sequence_length(text, at, consumed);
        if (length == 0) {
            out += replacement_character;
            at += consumed;
            continue;
        }
        const char c = text[at];
        if (length > 1) {
            out.append(text.substr(at, length));
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (static_cast<std::uint8_t>(c) < 0x20) {
            // Control characters without a short form take four hex digits: 0x1F becomes 001f
            // after the backslash and u.
            out += "\\u00";
            out += hex[static_cast<std::uint8_t>(c) >> 4];
            out += hex[static_cast<std::uint8_t>(c) & 0xF];
        } else {
            out += c;
        }
        at += length;
    }
    out += '"';
}

}  // namespace companions
