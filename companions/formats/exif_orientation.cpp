/*
 * Finds the orientation in an EXIF block by walking the entries of its first TIFF directory, and
 * swaps a size's sides for the quarter turns. The reader class settles the byte order once, and
 * its reads then give nothing outside the block, so offsets taken from the file can be followed
 * without a check beforehand. Whatever cannot be read or is out of range ends as orientation 1.
 */
#include "companions/formats/exif_orientation.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace companions {

namespace {

constexpr std::array<std::uint8_t, 6> exif_signature{'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t orientation_tag = 0x0112;
constexpr std::uint16_t short_type = 3;
constexpr std::size_t directory_entry_bytes = 12;

// The TIFF structure after the signature, read in its own byte order; every
// read outside it is nothing.
class tiff_reader {
   public:
    explicit tiff_reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool read_byte_order()
    {
        if (bytes_.size() < 2) return false;
        if (bytes_[0] == 'I' && bytes_[1] == 'I') {
            big_endian_ = false;
        } else if (bytes_[0] == 'M' && bytes_[1] == 'M') {
            big_endian_ = true;
        } else {
            return false;
        }
        // An empty optional never equals 42, so a block too short to hold this word is refused
        // here as well.
        return word(2) == 42;
    }

    // The offset is 64 bits wide so that a 32-bit offset from the file plus an entry's position
    // cannot wrap round and pass the bounds check.
    std::optional<std::uint32_t> word(std::uint64_t at) const
    {
        if (at + 2 > bytes_.size()) return std::nullopt;
        const auto index = static_cast<std::size_t>(at);
        const std::uint32_t a = bytes_[index], b = bytes_[index + 1];
        return big_endian_ ? a << 8 | b : b << 8 | a;
    }

    // The byte order decides which half is the high one: 08 00 00 00 in an "II" block gives the
    // words 8 and 0, and so 8.
    std::optional<std::uint32_t> long_word(std::uint64_t at) const
    {
        const std::optional<std::uint32_t> first = word(at), second = word(at + 2);
        if (!first || !second) return std::nullopt;
        return big_endian_ ? *first << 16 | *second : *second << 16 | *first;
    }

   private:
    std::span<const std::uint8_t> bytes_;
    bool big_endian_ = false;
};

}  // namespace

bool is_exif_block(std::span<const std::uint8_t> app1_data)
{
    return app1_data.size() >= exif_signature.size() &&
           std::equal(exif_signature.begin(), exif_signature.end(), app1_data.begin());
}

// Only the first directory describes the picture (the next one, a thumbnail),
// so no chain of directory offsets is followed, and none can loop.
int exif_orientation(std::span<const std::uint8_t> app1_data)
{
    if (!is_exif_block(app1_data)) return 1;
    tiff_reader tiff(app1_data.subspan(exif_signature.size()));
    if (!tiff.read_byte_order()) return 1;
    const std::optional<std::uint32_t> directory = tiff.long_word(4);
    if (!directory) return 1;
    // The probe below reads the last two bytes of the last entry: with 2 entries in a directory at
    // offset 8, the entries fill offsets 10 to 33 and the probe reads 32 and 33.
    const std::optional<std::uint32_t> entries = tiff.word(*directory);
    // A directory that claims more entries than the block holds is damaged.
    if (!entries || !tiff.word(std::uint64_t{*directory} + std::uint64_t{*entries} * directory_entry_bytes))
        return 1;
    for (std::uint32_t i = 0; i < *entries; ++i) {
        const std::uint64_t entry = std::uint64_t{*directory} + 2 + std::uint64_t{i} * directory_entry_bytes;
        const std::optional<std::uint32_t> tag = tiff.word(entry);
        const std::optional<std::uint32_t> type = tiff.word(entry + 2);
        const std::optional<std::uint32_t> count = tiff.long_word(entry + 4);
        // A short sits in the first two bytes of the four-byte value field in either byte order,
        // so one word is read, not a long one.
        const std::optional<std::uint32_t> value = tiff.word(entry + 8);
        if (!tag || !type || !count || !value) return 1;
        if (*tag != orientation_tag) continue;
        if (*type != short_type || *count < 1 || *value < 1 || *value > 8) return 1;
        return static_cast<int>(*value);
    }
    return 1;
}

picture_size oriented_size(picture_size stored, int orientation)
{
    return orientation >= 5 ? picture_size{stored.height, stored.width} : stored;
}

}  // namespace companions
