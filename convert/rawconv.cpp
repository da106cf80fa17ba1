#include "convert/rawconv.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "convert/alchemy_raw.h"
#include "convert/converter_frame.h"
#include "pic/pic_header.h"

namespace convert {

namespace {

// Pixels move in chunks of this many, and a truncated picture leaves the
// whole chunks before it: the chunk size fixes what a failed run leaves.
constexpr std::size_t chunk_pixels = 20000;
constexpr std::size_t chunk_bytes = chunk_pixels * pic::bytes_per_pixel;
// Chunks move several at a time: fewer, larger reads and writes.
constexpr std::size_t block_chunks = 16;
constexpr std::size_t block_bytes = chunk_bytes * block_chunks;
constexpr std::array<const char*, 1> raw_extensions{".raw"};

}  // namespace

int run_rawconv(int argc, char** argv)
{
    const convert::converter_texts texts{"PIC to Alchemy RAW converter\n", raw_extensions, "Writing RAW %s\n",
                                         true};
    convert::conversion run = convert::start_conversion(argc, argv, texts);
    pic::output_file& raw = run.outputs.front();

    const auto header = convert::alchemy_raw_header(run.header);
    raw.expect_size(header.size() + run.pixels * pic::bytes_per_pixel);
    raw.write(header);

    const std::uint64_t total = run.pixels * pic::bytes_per_pixel;
    for (std::uint64_t done = 0; done < total;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(block_bytes, total - done));
        // The pixels are read straight into the output, a block in one piece:
        // the block is the unit.
        const std::uint64_t read =
            raw.produce(wanted, wanted, [&](std::uint64_t, std::span<std::uint8_t> room) {
                return convert::read_chunk_block(run, room, chunk_bytes).bytes;
            });
        if (read < wanted) convert::fail_premature_eof(run);
        done += read;
    }

    convert::finish_conversion(run);
    return 0;
}

}  // namespace convert
