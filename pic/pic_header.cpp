#include "pic/pic_header.h"

namespace pic {

pic_header header_read::header() const
{
    return {static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8),
            static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8)};
}

header_read read_pic_header(std::FILE* stream)
{
    header_read read{};
    read.count = std::fread(read.bytes.data(), 1, read.bytes.size(), stream);
    return read;
}

std::array<std::uint8_t, pic_header_bytes> encode_pic_header(pic_header header)
{
    return {static_cast<std::uint8_t>(header.width & 0xFF), static_cast<std::uint8_t>(header.width >> 8),
            static_cast<std::uint8_t>(header.height & 0xFF), static_cast<std::uint8_t>(header.height >> 8)};
}

std::string size_above_limit(std::uint64_t width, std::uint64_t height)
{
    return "size " + std::to_string(width) + " x " + std::to_string(height) + " is above " +
           std::to_string(max_dimension);
}

}  // namespace pic
