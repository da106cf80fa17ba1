#include "pic/pic_header.h"

#include "pic/process_exit.h"

namespace pic {

namespace {

std::uint16_t read_lenient_word(std::FILE* stream)
{
    const int low = std::getc(stream);
    const int high = std::getc(stream);
    // EOF is all ones in 16 bits for the low byte; only its low eight bits survive
    // the shift for the high byte.
    const std::uint16_t low_bits = low == EOF ? 0xFFFF : static_cast<std::uint16_t>(low);
    const std::uint16_t high_bits = high == EOF ? 0xFF : static_cast<std::uint16_t>(high);
    return static_cast<std::uint16_t>((high_bits << 8) | low_bits);
}

std::uint16_t read_strict_word(std::FILE* stream)
{
    const std::uint8_t low = read_header_byte(stream);
    const std::uint8_t high = read_header_byte(stream);
    return static_cast<std::uint16_t>(low + 256 * high);
}

}  // namespace

pic_header read_pic_header(std::FILE* stream)
{
    const std::uint16_t width = read_lenient_word(stream);
    const std::uint16_t height = read_lenient_word(stream);
    return {width, height};
}

pic_header read_pic_header_strict(std::FILE* stream)
{
    const std::uint16_t width = read_strict_word(stream);
    const std::uint16_t height = read_strict_word(stream);
    return {width, height};
}

std::uint8_t read_header_byte(std::FILE* stream)
{
    std::uint8_t byte = 0;
    if (std::fread(&byte, 1, 1, stream) != 1) {
        std::fputs("ERROR: premature EOF\n", stdout);
        end_process(1);
    }
    return byte;
}

void write_pic_header(std::FILE* stream, pic_header header)
{
    std::putc(header.width & 0xFF, stream);
    std::putc(header.width >> 8, stream);
    std::putc(header.height & 0xFF, stream);
    std::putc(header.height >> 8, stream);
}

}  // namespace pic
