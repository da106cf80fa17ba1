#include "convert/rgbsplit.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "convert/converter_frame.h"
#include "convert/plane_files.h"
#include "convert/plane_split.h"
#include "pic/pic_header.h"

namespace convert {

namespace {

// Pixels move in chunks of this many, and a truncated picture leaves the
// planes of its whole chunks: the chunk size fixes what a failed run leaves.
constexpr std::size_t chunk_pixels = 18000;
constexpr std::size_t chunk_bytes = chunk_pixels * pic::bytes_per_pixel;
// Chunks move several at a time: fewer, larger reads and writes.
constexpr std::size_t block_chunks = 8;
constexpr std::size_t block_pixels = chunk_pixels * block_chunks;

}  // namespace

int run_rgbsplit(int argc, char** argv)
{
    alignas(64) static std::array<std::uint8_t, block_pixels * pic::bytes_per_pixel> pixels;

    const convert::converter_texts texts{"PIC to RGB converter\n", convert::plane_extensions,
                                         "Writing %s (.R8 .G8 .B8)\n", false};
    convert::conversion run = convert::start_conversion(argc, argv, texts);
    pic::output_file& red = run.outputs[0];
    pic::output_file& green = run.outputs[1];
    pic::output_file& blue = run.outputs[2];
    for (pic::output_file& plane : run.outputs) plane.expect_size(run.pixels);

    for (std::uint64_t done = 0; done < run.pixels;) {
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(block_pixels, run.pixels - done));
        const auto block = convert::read_chunk_block(
            run, std::span(pixels).first(wanted * pic::bytes_per_pixel), chunk_bytes);
        const std::size_t count = block.bytes / pic::bytes_per_pixel;
        // A plane's bytes may be cut anywhere.
        pic::output_file::produce_together(
            std::array{&red, &green, &blue}, count, 1,
            [&](std::uint64_t offset, const std::array<std::span<std::uint8_t>, 3>& planes) {
                // Within one block of pixels: a size.
                const auto done = static_cast<std::size_t>(offset);
                const std::size_t part = planes[0].size();
                convert::split_planes(
                    std::span(pixels).subspan(done * pic::bytes_per_pixel, part * pic::bytes_per_pixel),
                    planes[0], planes[1], planes[2]);
                return part;
            });
        if (block.truncated) convert::fail_premature_eof(run);
        done += count;
    }

    convert::finish_conversion(run);
    return 0;
}

}  // namespace convert
