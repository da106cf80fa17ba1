/*
 * Keeps reading a picture's four header bytes apart from decoding them, so a header that ends
 * early reaches the caller with its byte count and error.
 */
#include "pic/pic_header.h"

#include "pic/checked_io.h"

namespace pic {

pic_header header_read::header() const
{
    return decode_pic_header(bytes);
}

header_read read_pic_header(std::FILE* stream)
{
    // The braces zero the array, so bytes a short read never filled are 0.
    header_read read{};
    const read_result result = read_bytes(stream, read.bytes);
    read.count = result.bytes;
    read.error = result.error;
    return read;
}

std::array<std::uint8_t, pic_header_bytes> encode_pic_header(pic_header header)
{
    return {static_cast<std::uint8_t>(header.width & 0xFF), static_cast<std::uint8_t>(header.width >> 8),
            static_cast<std::uint8_t>(header.height & 0xFF), static_cast<std::uint8_t>(header.height >> 8)};
}

pic_header decode_pic_header(std::span<const std::uint8_t, pic_header_bytes> bytes)
{
    // Bytes 0x40 0x01 give 0x40 | 0x01 << 8 = 320.
    return {static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8),
            static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8)};
}

}  // namespace pic
