#include "pic/pic_header.h"

#include "pic/process_exit.h"

namespace pic {

namespace {

// The header in one call: the streams are unbuffered, so a call a byte would be
// a system call a byte. `read` tells how many of the four the file held.
struct header_bytes {
    std::array<std::uint8_t, pic_header_bytes> bytes;
    std::size_t read;
};

header_bytes read_header_bytes(std::FILE* stream)
{
    header_bytes header{};
    header.read = std::fread(header.bytes.data(), 1, header.bytes.size(), stream);
    return header;
}

// A byte past the end is EOF, all ones in 16 bits for the low byte; only its low
// eight bits survive the shift for the high byte.
std::uint16_t lenient_word(const header_bytes& header, std::size_t low)
{
    const std::uint16_t low_bits = low < header.read ? header.bytes[low] : 0xFFFF;
    const std::uint16_t high_bits = low + 1 < header.read ? header.bytes[low + 1] : 0xFF;
    return static_cast<std::uint16_t>((high_bits << 8) | low_bits);
}

std::uint16_t word(const header_bytes& header, std::size_t low)
{
    return static_cast<std::uint16_t>(header.bytes[low] + 256 * header.bytes[low + 1]);
}

}  // namespace

pic_header read_pic_header(std::FILE* stream)
{
    const header_bytes header = read_header_bytes(stream);
    return {lenient_word(header, 0), lenient_word(header, 2)};
}

pic_header read_pic_header_strict(std::FILE* stream)
{
    const header_bytes header = read_header_bytes(stream);
    if (header.read != pic_header_bytes) {
        std::fputs("ERROR: premature EOF\n", stdout);
        end_process(1);
    }
    return {word(header, 0), word(header, 2)};
}

std::array<std::uint8_t, pic_header_bytes> encode_pic_header(pic_header header)
{
    return {static_cast<std::uint8_t>(header.width & 0xFF), static_cast<std::uint8_t>(header.width >> 8),
            static_cast<std::uint8_t>(header.height & 0xFF), static_cast<std::uint8_t>(header.height >> 8)};
}

void write_pic_header(std::FILE* stream, pic_header header)
{
    const auto bytes = encode_pic_header(header);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

}  // namespace pic
