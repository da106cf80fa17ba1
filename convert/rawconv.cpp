#include "convert/rawconv.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "convert/alchemy_raw.h"
#include "convert/converter_frame.h"
#include "pic/pic_header.h"

namespace {

constexpr std::size_t chunk_pixels = 20000;
constexpr std::array<const char*, 1> raw_extensions{".raw"};

}  // namespace

int run_rawconv(int argc, char** argv)
{
    alignas(64) static std::array<std::uint8_t, chunk_pixels * pic::bytes_per_pixel> chunk;

    const convert::converter_texts texts{"PIC to Alchemy RAW converter\n", raw_extensions,
                                         "Writing RAW %s\n", true};
    const convert::conversion run = convert::start_conversion(argc, argv, texts);
    const convert::converter_output& raw = run.outputs.front();

    convert::write_output(raw, convert::alchemy_raw_header(run.header));
    for (std::uint64_t done = 0; done < run.pixels;) {
        const std::size_t pixels = static_cast<std::size_t>(
            std::min<std::uint64_t>(chunk_pixels, run.pixels - done));
        const auto bytes = std::span(chunk).first(pixels * pic::bytes_per_pixel);
        convert::read_chunk(run, bytes);
        convert::write_output(raw, bytes);
        done += pixels;
    }

    convert::finish_conversion(run);
    return 0;
}
