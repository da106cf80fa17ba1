/*
 * Builds an Exif block byte by byte in a chosen byte order, and splices such a block into an
 * existing JPEG file. The block's writer appends to one growing buffer, so the order of the calls
 * is the layout of the file.
 */
#include "tests/support/exif_blocks.h"

#include <stdexcept>

namespace testing_support {

namespace {

struct tiff_writer {
    bool big_endian;
    bytes out;

    // Writes the low 16 bits of the value: 0x0112 becomes 01 12 in big-endian order and 12 01 in
    // little-endian.
    void word(std::uint32_t value)
    {
        const auto high = static_cast<std::uint8_t>(value >> 8), low = static_cast<std::uint8_t>(value);
        out.push_back(big_endian ? high : low);
        out.push_back(big_endian ? low : high);
    }
    void long_word(std::uint32_t value)
    {
        // The more significant half goes first only in big-endian order; word() then orders the
        // bytes within each half.
        if (big_endian) word(value >> 16);
        word(value & 0xFFFF);
        if (!big_endian) word(value >> 16);
    }
    // A SHORT entry's value sits left-justified in its four bytes.
    void short_entry(std::uint16_t tag, std::uint16_t value)
    {
        word(tag);
        word(3);
        long_word(1);
        word(value);
        word(0);
    }
};

}  // namespace

bytes exif_block(std::uint16_t orientation, bool big_endian)
{
    // The explicit length 6 keeps the two zero bytes, at which a plain C string would end.
    tiff_writer tiff{big_endian, to_bytes(std::string("Exif\0\0", 6))};
    tiff.out.push_back(big_endian ? 'M' : 'I');
    tiff.out.push_back(tiff.out.back());
    tiff.word(42);
    // Offsets count from the byte-order mark, not from "Exif": the directory follows the 8-byte
    // TIFF header directly.
    tiff.long_word(8);
    // The entry count, which must match the short_entry calls below.
    tiff.word(3);
    tiff.short_entry(0x0103, 6);  // compression, of the thumbnail-less kind
    tiff.short_entry(0x0112, orientation);
    tiff.short_entry(0x0128, 2);  // resolution unit
    tiff.long_word(0);            // no next directory
    return tiff.out;
}

bytes with_app1(const bytes& jpeg, const bytes& app1_data)
{
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) throw std::runtime_error("not a JPEG file");
    std::size_t at = 2;
    // A segment's length counts its own two bytes but not the marker's: an APP0 of length 16 moves
    // the insertion point from 2 to 20.
    if (jpeg[2] == 0xFF && jpeg[3] == 0xE0) at += 2 + (std::size_t{jpeg[4]} << 8 | jpeg[5]);
    const std::size_t length = app1_data.size() + 2;
    bytes marker{0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    marker.insert(marker.end(), app1_data.begin(), app1_data.end());
    bytes file(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
    file.insert(file.end(), marker.begin(), marker.end());
    file.insert(file.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    return file;
}

}  // namespace testing_support
