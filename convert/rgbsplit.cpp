#include "convert/rgbsplit.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "convert/converter_frame.h"
#include "convert/plane_split.h"
#include "pic/pic_header.h"

namespace {

constexpr std::size_t chunk_pixels = 18000;
constexpr std::array<const char*, 3> plane_extensions{".r8", ".g8", ".b8"};

}  // namespace

int run_rgbsplit(int argc, char** argv)
{
    alignas(64) static std::array<std::uint8_t, chunk_pixels * pic::bytes_per_pixel> chunk;
    alignas(64) static std::array<std::array<std::uint8_t, chunk_pixels>, 3> planes;

    const convert::converter_texts texts{"PIC to RGB converter\n", plane_extensions,
                                         "Writing %s (.R8 .G8 .B8)\n", false};
    const convert::conversion run = convert::start_conversion(argc, argv, texts);

    for (std::uint64_t done = 0; done < run.pixels;) {
        const std::size_t pixels = static_cast<std::size_t>(
            std::min<std::uint64_t>(chunk_pixels, run.pixels - done));
        const auto rgb = std::span(chunk).first(pixels * pic::bytes_per_pixel);
        convert::read_chunk(run, rgb);
        const auto red = std::span(planes[0]).first(pixels);
        const auto green = std::span(planes[1]).first(pixels);
        const auto blue = std::span(planes[2]).first(pixels);
        convert::split_planes(rgb, red, green, blue);
        convert::write_output(run.outputs[0], red);
        convert::write_output(run.outputs[1], green);
        convert::write_output(run.outputs[2], blue);
        done += pixels;
    }

    convert::finish_conversion(run);
    return 0;
}
