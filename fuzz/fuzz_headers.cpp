// The header reader over arbitrary bytes: it tells how many bytes came, the
// combining programs' lenient reading marks a missing byte with all ones, and
// only a header of four bytes is complete.
#include <cstdint>
#include <cstdio>

#include "combine/combining.h"
#include "fuzz/fuzz_support.h"
#include "pic/pic_header.h"

using fuzz_support::require;

namespace {

std::FILE* stream_of(const std::uint8_t* data, std::size_t size)
{
    std::FILE* stream = std::tmpfile();
    if (size > 0) std::fwrite(data, 1, size, stream);
    std::rewind(stream);
    return stream;
}

std::uint16_t little_endian(const std::uint8_t* data)
{
    return static_cast<std::uint16_t>(data[0] | data[1] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* stream = stream_of(data, size);
    const pic::header_read read = pic::read_pic_header(stream);
    std::fclose(stream);
    require(read.count == (size < 4 ? size : 4), "count of the bytes that came");
    require(read.complete() == (size >= 4), "complete exactly with four bytes");

    const pic::pic_header loose = combine::lenient_header(read);
    if (size >= 4) {
        require(loose.width == little_endian(data) && loose.height == little_endian(data + 2),
                "lenient value");
        require(read.header().width == loose.width && read.header().height == loose.height, "exact value");
    } else {
        require(loose.height >= 0xFF00, "a short header has a height of 0xFF00 or more");
        if (size < 2) require(loose.width >= 0xFF00, "a short width is 0xFF00 or more");
    }
    return 0;
}
