#include "convert/rgbsplit.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "convert/converter_frame.h"
#include "convert/plane_split.h"
#include "pic/pic_header.h"

namespace {

constexpr std::size_t chunk_pixels = 18000;
constexpr std::size_t chunk_bytes = chunk_pixels * pic::bytes_per_pixel;
// Chunks move several at a time: fewer, larger reads and writes.
constexpr std::size_t block_chunks = 8;
constexpr std::size_t block_pixels = chunk_pixels * block_chunks;
constexpr std::size_t plane_buffer_bytes = pic::output_page_bytes + pic::output_slack_bytes;
constexpr std::array<const char*, 3> plane_extensions{".r8", ".g8", ".b8"};

}  // namespace

int run_rgbsplit(int argc, char** argv)
{
    alignas(64) static std::array<std::uint8_t, block_pixels * pic::bytes_per_pixel> pixels;
    alignas(64) static std::array<std::array<std::uint8_t, plane_buffer_bytes>, 3> planes;

    const convert::converter_texts texts{"PIC to RGB converter\n", plane_extensions,
                                         "Writing %s (.R8 .G8 .B8)\n", false};
    const std::array<std::span<std::uint8_t>, 3> plane_buffers{planes[0], planes[1], planes[2]};
    convert::conversion run = convert::start_conversion(argc, argv, texts, plane_buffers);
    convert::converter_output& red = run.outputs[0];
    convert::converter_output& green = run.outputs[1];
    convert::converter_output& blue = run.outputs[2];
    for (convert::converter_output& plane : run.outputs) pic::expect_output_size(plane.writer, run.pixels);

    for (std::uint64_t done = 0; done < run.pixels;) {
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(block_pixels, run.pixels - done));
        const auto block = convert::read_chunk_block(
            run, std::span(pixels).first(wanted * pic::bytes_per_pixel), chunk_bytes);
        const std::size_t count = block.bytes / pic::bytes_per_pixel;
        // The three planes stand at the same offset, so they reach their write
        // boundaries together; the block is cut there.
        for (std::size_t split = 0; split < count;) {
            const std::size_t part = pic::bytes_to_boundary(red.writer, count - split, 1);
            convert::split_planes(
                std::span(pixels).subspan(split * pic::bytes_per_pixel, part * pic::bytes_per_pixel),
                convert::output_room(red).first(part), convert::output_room(green).first(part),
                convert::output_room(blue).first(part));
            convert::commit_output(red, part);
            convert::commit_output(green, part);
            convert::commit_output(blue, part);
            split += part;
        }
        if (block.truncated) convert::fail_premature_eof(run);
        done += count;
    }

    convert::finish_conversion(run);
    return 0;
}
