// rgbjoin and raw2pic, the converters' inverses, over arbitrary inputs. A run
// succeeds exactly when its inputs are whole and well formed, and then the out
// picture is exactly the pixels they hold; a failed run exits 1; no input is
// ever changed, even when it is also named as the out picture.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/alchemy_raw.h"
#include "convert/dimension.h"
#include "convert/raw2pic.h"
#include "convert/rgbjoin.h"
#include "fuzz/fuzz_support.h"

#ifdef FUZZ_RGBJOIN
namespace {

// A size that is mostly plain and small, sometimes any text at all.
std::string dimension_text(FuzzedDataProvider& input)
{
    // An argument ends at its first zero byte, as the program will see it.
    if (input.ConsumeBool()) return input.ConsumeRandomLengthString(7).c_str();
    return std::to_string(input.ConsumeIntegralInRange(0, 70));
}

}  // namespace

void fuzz_support::fuzz_one(std::span<const std::uint8_t> data)
{
    FuzzedDataProvider input(data.data(), data.size());
    const std::string width_text = dimension_text(input);
    const std::string height_text = dimension_text(input);
    const auto width = convert::read_dimension(width_text);
    const auto height = convert::read_dimension(height_text);
    const std::size_t pixels = width && height ? std::size_t{*width} * *height : 0;
    const char* names[3] = {"photo.r8", "photo.g8", "photo.b8"};
    std::vector<input_file> planes;
    for (const char* name : names) {
        // Mostly planes of the right length, so that runs get as far as the join.
        const std::size_t length =
            input.ConsumeBool() ? pixels : input.ConsumeIntegralInRange<std::size_t>(0, pixels + 4);
        planes.emplace_back(name, input.ConsumeBytes<std::uint8_t>(length));
    }
    const int out_choice = input.ConsumeIntegralInRange(0, 4);
    const std::string out = out_choice == 0   ? scratch("out.pic")
                            : out_choice <= 3 ? scratch(names[out_choice - 1])
                                              : scratch("./photo.g8");

    const int status =
        run_main(convert::run_rgbjoin, {"rgbjoin", scratch("photo"), width_text, height_text, out}, planes);
    const bool whole = std::all_of(planes.begin(), planes.end(),
                                   [&](const input_file& plane) { return plane.second.size() == pixels; });
    require((status == 0) == (width && height && whole && out_choice == 0), "success exactly on good input");
    if (status == 0) {
        bytes expected = header_bytes(*width, *height);
        for (std::size_t j = 0; j < pixels; ++j)
            expected.insert(expected.end(), {planes[0].second[j], planes[1].second[j], planes[2].second[j]});
        require(read_file(out) == expected, "out picture");
    }
}
#endif

#ifdef FUZZ_RAW2PIC
void fuzz_support::fuzz_one(std::span<const std::uint8_t> data)
{
    FuzzedDataProvider input(data.data(), data.size());
    const bool out_is_input = input.ConsumeIntegralInRange(0, 7) == 0;
    const bytes raw = input.ConsumeRemainingBytes<std::uint8_t>();
    const std::string out = out_is_input ? scratch("./photo.raw") : scratch("out.pic");
    const int status =
        run_main(convert::run_raw2pic, {"raw2pic", scratch("photo.raw"), out}, {{"photo.raw", raw}});
    const auto reading = convert::read_alchemy_raw_header(
        std::span(raw).first(std::min(raw.size(), convert::alchemy_raw_header_bytes)));
    const std::size_t pixel_bytes = std::size_t{3} * reading.header.width * reading.header.height;
    const bool whole =
        reading.failure.empty() && raw.size() - convert::alchemy_raw_header_bytes >= pixel_bytes;
    require((status == 0) == (whole && !out_is_input), "success exactly on a whole RAW file");
    if (status == 0) {
        bytes expected = header_bytes(reading.header.width, reading.header.height);
        const auto area = raw.begin() + convert::alchemy_raw_header_bytes;
        expected.insert(expected.end(), area, area + static_cast<std::ptrdiff_t>(pixel_bytes));
        require(read_file(out) == expected, "out picture");
    }
}
#endif
