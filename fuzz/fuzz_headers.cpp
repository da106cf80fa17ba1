// The header reader over arbitrary bytes: it tells how many bytes came, the
// combining programs' lenient reading marks a missing byte with all ones, and
// only a header of four bytes is complete. The codec gives back the bytes it
// decoded.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "combine/combining.h"
#include "fuzz/fuzz_support.h"
#include "pic/pic_header.h"

namespace {

std::FILE* stream_of(std::span<const std::uint8_t> data)
{
    std::FILE* stream = std::tmpfile();
    if (!data.empty()) std::fwrite(data.data(), 1, data.size(), stream);
    std::rewind(stream);
    return stream;
}

// Read here by hand, apart from the codec it checks.
std::uint16_t little_endian(const std::uint8_t* data)
{
    return static_cast<std::uint16_t>(data[0] | data[1] << 8);
}

}  // namespace

void fuzz_support::fuzz_one(std::span<const std::uint8_t> data)
{
    const std::size_t size = data.size();
    std::FILE* stream = stream_of(data);
    const pic::header_read read = pic::read_pic_header(stream);
    std::fclose(stream);
    require(read.count == (size < 4 ? size : 4), "count of the bytes that came");
    require(read.complete() == (size >= 4), "complete exactly with four bytes");

    const pic::pic_header loose = combine::lenient_header(read);
    if (size >= 4) {
        require(loose.width == little_endian(data.data()) && loose.height == little_endian(data.data() + 2),
                "lenient value");
        require(read.header().width == loose.width && read.header().height == loose.height, "exact value");
        const auto again = pic::encode_pic_header(read.header());
        require(std::equal(again.begin(), again.end(), data.begin()), "the codec gives back its bytes");
    } else {
        require(loose.height >= 0xFF00, "a short header has a height of 0xFF00 or more");
        if (size < 2) require(loose.width >= 0xFF00, "a short width is 0xFF00 or more");
    }
}
