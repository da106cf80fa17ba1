/*
 * Reads a PIC header and holds it against the file's size, which is the only evidence of a wrong
 * file. The checks run in order: an incomplete header, a size that is exactly that of the other
 * kind of picture, then a size too small for the kind asked for. A file longer than needed passes,
 * and without a known size only the first check is made.
 */
#include "companions/formats/picture_input.h"

#include <array>
#include <cstdint>
#include <optional>

#include "companions/formats/other_formats.h"
#include "filters/file_messages.h"
#include "pic/platform.h"
#include "pic/run.h"

namespace companions {

namespace {

// Worked out in 64 bits, since 65535 x 65535 pixels is already more than a 32-bit int holds. A
// mask takes one byte a pixel, so 10 x 4 is the header and 40 bytes.
std::uint64_t picture_bytes(pic::pic_header header, picture_kind kind)
{
    const std::uint64_t pixels = std::uint64_t{header.width} * header.height;
    return pic::pic_header_bytes + pixels * (kind == picture_kind::mask ? 1 : pic::bytes_per_pixel);
}

std::string size_of(pic::pic_header header)
{
    return std::to_string(header.width) + " x " + std::to_string(header.height);
}

// What a refused file's first bytes say it is, if anything: "a JPEG file, not
// a PIC picture (jpeg2pic turns it into one)". Only a stored file can be read again.
std::optional<std::string> other_format_of(const std::string& name, std::FILE* in)
{
    std::array<std::uint8_t, signature_bytes> first{};
    if (!pic::platform::seek_to_start(in)) return std::nullopt;
    const std::size_t got = std::fread(first.data(), 1, first.size(), in);
    // Only the bytes read are matched, so the zeros that fill the rest of the array cannot pass
    // for part of a signature.
    if (!recognise_other_format(std::span(first).first(got))) return std::nullopt;
    return wrong_format(name, std::span(first).first(got), "a PIC picture");
}

// Another format's name explains more than a byte count does, so it is tried first; the count is
// given when the bytes match nothing or cannot be read again.
[[noreturn]] void refuse_short_file(const char* program, const std::string& name, std::FILE* in,
                                    const std::string& what_it_needs, std::uint64_t held)
{
    if (const std::optional<std::string> format = other_format_of(name, in))
        pic::fail(program, format->c_str());
    pic::fail(program, (filters::truncated(name) + ": it holds " + std::to_string(held) +
                        (held == 1 ? " byte, " : " bytes, ") + what_it_needs)
                           .c_str());
}

}  // namespace

pic::pic_header read_picture_header(const char* program, const std::string& name, std::FILE* in,
                                    picture_kind kind)
{
    const pic::header_read read = pic::read_pic_header(in);
    if (read.error != 0) pic::fail(program, filters::cannot_read(name, read.error).c_str());
    std::optional<std::uint64_t> size = pic::platform::regular_file_size(in);
    // The system's files (/proc) are regular with a size of 0 whatever they hold.
    if (size && *size < read.count) size.reset();
    if (!read.complete()) {
        if (!size) pic::fail(program, filters::truncated(name).c_str());
        refuse_short_file(program, name, in, "a PIC header needs 4", *size);
    }
    const pic::pic_header header = read.header();
    if (!size) return header;

    const picture_kind other = kind == picture_kind::mask ? picture_kind::colour : picture_kind::mask;
    // With a side of 0 both kinds are just a header, and the size test would take an empty picture
    // for one of the other kind.
    const bool has_pixels = header.width > 0 && header.height > 0;
    // This comes before the test for a short file because a mask given as a colour picture is also
    // too short, and would otherwise be reported as truncated without the advice to use --mask.
    if (has_pixels && *size == picture_bytes(header, other)) {
        pic::fail(program,
                  (kind == picture_kind::mask ? name + " holds a colour picture of " + size_of(header) +
                                                    ", not a mask picture: leave out --mask"
                                              : name + " holds a mask picture of " + size_of(header) +
                                                    ", not a colour picture: give --mask")
                      .c_str());
    }
    const std::uint64_t needed = picture_bytes(header, kind);
    if (*size < needed) {
        refuse_short_file(program, name, in,
                          std::string(kind == picture_kind::mask ? "a mask picture" : "a picture") + " of " +
                              size_of(header) + " needs " + std::to_string(needed),
                          *size);
    }
    return header;
}

}  // namespace companions
