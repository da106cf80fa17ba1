/*
 * Makes a file name fit for a one-line message. A name of printable characters is returned
 * unchanged; any other is written in shell quoting, with the unprintable bytes as escapes inside
 * $'...'. printable_length is the one judge for both the test and the quoting pass, which step
 * over a whole character at a time or, when quoting, a single bad byte.
 */
#include "filters/shown_name.h"

#include <cstddef>
#include <cstdint>

namespace filters {

namespace {

// The length of the well-formed UTF-8 character at `at` that is no control
// character (C0, DEL, C1); 0 when the bytes there are not one.
std::size_t printable_length(std::string_view name, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(name[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x20 || lead == 0x7F) return 0;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    // Checked before the following bytes are read, so a character cut off by the end of the name
    // is not read past it.
    if (name.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80) return 0;
        // Each following byte adds six bits: C3 A9 starts as 3 and becomes 0xE9.
        code = (code << 6) | (byte(at + i) & 0x3Fu);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool control = code <= 0x9F;
    // `least` rejects overlong forms: E0 80 80 decodes to 0, below 0x800. C2 85 is well formed but
    // gives 0x85, a control character.
    if (code < least || code > 0x10FFFF || surrogate || control) return 0;
    return length;
}

void append_escape(std::string& out, std::uint8_t byte)
{
    out += '\\';
    switch (byte) {
        case '\a':
            out += 'a';
            return;
        case '\b':
            out += 'b';
            return;
        case '\t':
            out += 't';
            return;
        case '\n':
            out += 'n';
            return;
        case '\v':
            out += 'v';
            return;
        case '\f':
            out += 'f';
            return;
        case '\r':
            out += 'r';
            return;
        default:
            // Three octal digits, padded with zeros: byte 0x1B becomes \033.
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7u));
            out += static_cast<char>('0' + (byte & 7u));
    }
}

// Only unprintable bytes call for quoting, so a name with spaces or a quote, such as it's.pic, is
// shown as it is.
bool needs_quoting(std::string_view name)
{
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = printable_length(name, at);
        if (length == 0) return true;
        at += length;
    }
    return false;
}

}  // namespace

std::string shown_name(std::string_view name)
{
    if (!needs_quoting(name)) return std::string(name);
    std::string out = "'";
    // True while the output stands inside a $'...' run, so that neighbouring bad bytes share one
    // run. For a, newline, b the result is 'a'$'\n''b'.
    bool escaping = false;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = printable_length(name, at);
        if (length == 0) {
            if (!escaping) out += "'$'";
            escaping = true;
            append_escape(out, static_cast<std::uint8_t>(name[at]));
            ++at;
            continue;
        }
        // A quote ends the quoted run, stands escaped, and opens the next run.
        if (name[at] == '\'') {
            out += "'\\''";
        } else {
            // Closes the $'...' run and opens a plain one, where a backslash in the name stands
            // for itself.
            if (escaping) out += "''";
            out.append(name.substr(at, length));
        }
        escaping = false;
        at += length;
    }
    out += '\'';
    return out;
}

}  // namespace filters
