// rgbjoin and raw2pic, the converters' inverses, over arbitrary inputs. A run
// succeeds exactly when its inputs are whole and well formed, and then the out
// picture is exactly the pixels they hold; a failed run exits 1; no input is
// ever changed, even when it is also named as the out picture.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "convert/alchemy_raw.h"
#include "convert/dimension.h"
#include "convert/raw2pic.h"
#include "convert/rgbjoin.h"
#include "fuzz/fuzz_support.h"

using namespace fuzz_support;

namespace {

bytes pic_header_of(std::uint16_t width, std::uint16_t height)
{
    return {static_cast<std::uint8_t>(width & 0xFF), static_cast<std::uint8_t>(width >> 8),
            static_cast<std::uint8_t>(height & 0xFF), static_cast<std::uint8_t>(height >> 8)};
}

#ifdef FUZZ_RGBJOIN
// A size that is mostly plain and small, sometimes any text at all.
std::string dimension_text(FuzzedDataProvider& input)
{
    // An argument ends at its first zero byte, as the program will see it.
    if (input.ConsumeBool()) return input.ConsumeRandomLengthString(7).c_str();
    return std::to_string(input.ConsumeIntegralInRange(0, 70));
}

int fuzz_one(FuzzedDataProvider& input)
{
    const std::string width_text = dimension_text(input);
    const std::string height_text = dimension_text(input);
    const auto width = convert::read_dimension(width_text);
    const auto height = convert::read_dimension(height_text);
    const std::size_t pixels = width && height ? std::size_t{*width} * *height : 0;
    const char* names[3] = {"photo.r8", "photo.g8", "photo.b8"};
    bytes planes[3];
    for (bytes& plane : planes) {
        // Mostly planes of the right length, so that runs get as far as the join.
        const std::size_t length =
            input.ConsumeBool() ? pixels : input.ConsumeIntegralInRange<std::size_t>(0, pixels + 4);
        plane = input.ConsumeBytes<std::uint8_t>(length);
    }
    const int out_choice = input.ConsumeIntegralInRange(0, 4);
    const std::string out = out_choice == 0   ? scratch("out.pic")
                            : out_choice <= 3 ? scratch(names[out_choice - 1])
                                              : scratch("./photo.g8");
    for (int i = 0; i < 3; ++i) write_file(scratch(names[i]), planes[i]);
    remove_file(scratch("out.pic"));

    const int status =
        run_main(convert::run_rgbjoin, {"rgbjoin", scratch("photo"), width_text, height_text, out});
    require(status == 0 || status == 1, "exit status");
    for (int i = 0; i < 3; ++i) require(read_file(scratch(names[i])) == planes[i], "a plane changed");
    const bool whole =
        std::all_of(planes, planes + 3, [&](const bytes& plane) { return plane.size() == pixels; });
    require((status == 0) == (width && height && whole && out_choice == 0), "success exactly on good input");
    if (status == 0) {
        bytes expected = pic_header_of(*width, *height);
        for (std::size_t j = 0; j < pixels; ++j)
            expected.insert(expected.end(), {planes[0][j], planes[1][j], planes[2][j]});
        require(read_file(out) == expected, "out picture");
    }
    return 0;
}
#endif

#ifdef FUZZ_RAW2PIC
int fuzz_one(FuzzedDataProvider& input)
{
    const bool out_is_input = input.ConsumeIntegralInRange(0, 7) == 0;
    const bytes raw = input.ConsumeRemainingBytes<std::uint8_t>();
    const std::string in = scratch("photo.raw");
    const std::string out = out_is_input ? scratch("./photo.raw") : scratch("out.pic");
    write_file(in, raw);
    remove_file(scratch("out.pic"));

    const int status = run_main(convert::run_raw2pic, {"raw2pic", in, out});
    require(status == 0 || status == 1, "exit status");
    require(read_file(in) == raw, "the input changed");
    const auto reading = convert::read_alchemy_raw_header(
        std::span(raw).first(std::min(raw.size(), convert::alchemy_raw_header_bytes)));
    const std::size_t pixel_bytes = std::size_t{3} * reading.header.width * reading.header.height;
    const bool whole =
        reading.failure.empty() && raw.size() - convert::alchemy_raw_header_bytes >= pixel_bytes;
    require((status == 0) == (whole && !out_is_input), "success exactly on a whole RAW file");
    if (status == 0) {
        bytes expected = pic_header_of(reading.header.width, reading.header.height);
        const auto area = raw.begin() + convert::alchemy_raw_header_bytes;
        expected.insert(expected.end(), area, area + static_cast<std::ptrdiff_t>(pixel_bytes));
        require(read_file(out) == expected, "out picture");
    }
    return 0;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    make_scratch_folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    return fuzz_one(input);
}
