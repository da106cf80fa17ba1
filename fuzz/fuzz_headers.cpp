// Both header readers over arbitrary bytes: the lenient one never fails and
// marks a missing byte with all ones; the strict one fails exactly when fewer
// than four bytes are there.
#include <cstdint>
#include <cstdio>

#include "fuzz/fuzz_support.h"
#include "pic/pic_header.h"
#include "pic/process_exit.h"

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
    std::FILE* lenient = stream_of(data, size);
    const pic::pic_header loose = pic::read_pic_header(lenient);
    std::fclose(lenient);
    if (size >= 4) {
        require(loose.width == little_endian(data) && loose.height == little_endian(data + 2),
                "lenient value");
    } else {
        require(loose.height >= 0xFF00, "a short header has a height of 0xFF00 or more");
        if (size < 2) require(loose.width >= 0xFF00, "a short width is 0xFF00 or more");
    }

    std::FILE* strict = stream_of(data, size);
    bool stopped = false;
    pic::pic_header exact{};
    try {
        exact = pic::read_pic_header_strict(strict);
    } catch (const pic::process_exit& exit) {
        stopped = exit.status == 1;
    }
    std::fclose(strict);
    require(stopped == (size < 4), "strict reader stops exactly on a short header");
    if (size >= 4) {
        require(exact.width == little_endian(data) && exact.height == little_endian(data + 2),
                "strict value");
    }
    return 0;
}
