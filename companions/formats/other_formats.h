#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The signatures of the other picture formats a user may hand a PIC program by
// mistake. A PIC file has no signature (any four bytes are a valid header), so
// these only ever name what a file already refused for its size looks like.
namespace companions {

enum class other_format { png, jpeg, gif, bmp, tiff, netpbm, alchemy_raw, webp };

// Enough of a file's first bytes to tell every format below.
inline constexpr std::size_t signature_bytes = 12;

std::optional<other_format> recognise_other_format(std::span<const std::uint8_t> first_bytes);

struct other_format_names {
    const char* id;         // "png", "alchemy-raw": for machine-readable reports
    const char* described;  // "a PNG file", "an Alchemy RAW file"
    const char* companion;  // the program that turns it into a PIC picture, or nullptr
};
const other_format_names& names_of(other_format format);

// A file refused as not being `expected` ("a JPEG file", "a PIC picture"),
// said by what its first bytes show: "in.png is a PNG file, not a JPEG file
// (png2pic turns it into one)", or "in.dat is not a JPEG file". `name` is as
// the messages name the file (filters/file_messages.h).
std::string wrong_format(const std::string& name, std::span<const std::uint8_t> first_bytes,
                         const char* expected);

}  // namespace companions
