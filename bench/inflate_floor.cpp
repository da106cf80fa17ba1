// The floor of decoding a PNG file: zlib alone inflating the file's image data
// into a buffer, plus writing the picture's bytes, with no row filters undone
// and no samples converted.
//   inflate_floor IN.PNG OUT BYTES
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t block_bytes = std::size_t{1} << 20;
alignas(4096) unsigned char in_block[block_bytes];
alignas(4096) unsigned char out_block[block_bytes];

[[noreturn]] void die(const std::string& what)
{
    std::fprintf(stderr, "inflate_floor: %s\n", what.c_str());
    std::exit(1);
}

// Reads exactly `size` bytes, or dies.
void read_exactly(int fd, unsigned char* to, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = read(fd, to, size);
        if (got <= 0) die("the file ends early");
        to += got;
        size -= static_cast<std::size_t>(got);
    }
}

std::uint32_t big_endian(const unsigned char* at)
{
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) die("usage: inflate_floor IN.PNG OUT BYTES");
    const int in = open(argv[1], O_RDONLY);
    if (in < 0) die(std::string("cannot read ") + argv[1]);
    const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) die(std::string("cannot write ") + argv[2]);
    unsigned long long left = std::strtoull(argv[3], nullptr, 10);

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) die("inflateInit failed");
    unsigned char head[8];
    read_exactly(in, head, 8);
    // Chunk by chunk: the image data's bytes are inflated as they come and
    // every other chunk is skipped; the output goes out a block at a time.
    for (bool ended = false; !ended;) {
        read_exactly(in, head, 8);
        std::size_t length = big_endian(head);
        const bool image_data = std::string(reinterpret_cast<char*>(head + 4), 4) == "IDAT";
        ended = std::string(reinterpret_cast<char*>(head + 4), 4) == "IEND";
        while (length > 0) {
            const std::size_t part = length < block_bytes ? length : block_bytes;
            read_exactly(in, in_block, part);
            length -= part;
            if (!image_data) continue;
            stream.next_in = in_block;
            stream.avail_in = static_cast<uInt>(part);
            // Until this part is taken and zlib holds back none of its output.
            for (bool full = true; stream.avail_in > 0 || full;) {
                stream.next_out = out_block;
                stream.avail_out = static_cast<uInt>(block_bytes);
                const int result = inflate(&stream, Z_NO_FLUSH);
                if (result != Z_OK && result != Z_STREAM_END) die("inflate failed");
                full = stream.avail_out == 0;
                const std::size_t made = block_bytes - stream.avail_out;
                const std::size_t size = made < left ? made : static_cast<std::size_t>(left);
                if (size > 0 && write(out, out_block, size) != static_cast<ssize_t>(size))
                    die("write failed");
                left -= size;
                if (result == Z_STREAM_END) break;
            }
        }
        read_exactly(in, head, 4);  // the CRC
    }
    inflateEnd(&stream);
    // The filter bytes make the inflated data a little longer than the picture.
    while (left > 0) {
        const std::size_t size = left < block_bytes ? static_cast<std::size_t>(left) : block_bytes;
        if (write(out, out_block, size) != static_cast<ssize_t>(size)) die("write failed");
        left -= size;
    }
    if (close(out) != 0) die("close failed");
    return 0;
}
