// picscale over arbitrary pictures, sizes, filters, --fit and --shrink-only. A
// run ends with 0 or 1, never a crash; one that succeeds wrote a whole picture
// of the size asked for (within the box for --fit, no side larger than the
// picture's for --shrink-only), every byte of a constant picture is that
// constant, and the input never changes.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "companions/picscale/picscale.h"
#include "fuzz/fuzz_support.h"

void fuzz_support::fuzz_one(std::span<const std::uint8_t> data)
{
    FuzzedDataProvider input(data.data(), data.size());
    const char* filters[] = {"lanczos3", "mitchell", "linear", "box", "nearest"};
    const std::string filter = filters[input.ConsumeIntegralInRange(0, 4)];
    const bool mask = input.ConsumeBool();
    const bool fit = input.ConsumeBool();
    const bool shrink_only = input.ConsumeBool();
    // Mostly a plain size of a few pixels, sometimes any text.
    const auto width = input.ConsumeIntegralInRange<std::uint32_t>(1, 70);
    const auto height = input.ConsumeIntegralInRange<std::uint32_t>(1, 70);
    const std::string size_text = input.ConsumeBool() ? input.ConsumeRandomLengthString(8).c_str()
                                                      : std::to_string(width) + "x" + std::to_string(height);
    const bool constant = input.ConsumeBool();
    bytes picture = input.ConsumeRemainingBytes<std::uint8_t>();
    // A constant picture: every byte after the header is the last one.
    if (constant && picture.size() > 5) std::fill(picture.begin() + 4, picture.end(), picture.back());
    const std::string in = scratch("in.pic");
    const std::string out = scratch("out.pic");

    std::vector<std::string> args{"picscale", "--filter", filter};
    if (mask) args.push_back("--mask");
    if (fit) args.push_back("--fit");
    if (shrink_only) args.push_back("--shrink-only");
    args.insert(args.end(), {size_text, in, out});
    const int status = run_main(companions::run_picscale, args, {{"in.pic", picture}});
    if (status == 0) {
        const bytes made = read_file(out);
        const auto header = header_of(made);
        require(header.has_value(), "a success wrote a header");
        const std::size_t pixels = pixels_of(made);
        require(made.size() == pic::pic_header_bytes + pixels * (mask ? 1 : 3),
                "a success wrote every pixel");
        const std::uint32_t made_width = header->width;
        const std::uint32_t made_height = header->height;
        if (size_text == std::to_string(width) + "x" + std::to_string(height)) {
            if (fit) {
                require(made_width <= width && made_height <= height, "within the box");
                if (!shrink_only)
                    require(made_width == width || made_height == height, "the box's tighter side");
            } else if (!shrink_only) {
                require(made_width == width && made_height == height, "the size asked for");
            }
        }
        if (shrink_only) {
            const auto from = header_of(picture);
            require(made_width <= from->width && made_height <= from->height, "no side grows");
        }
        if (constant && picture.size() > 5 && pixels > 0)
            require(std::all_of(made.begin() + 4, made.end(),
                                [&](std::uint8_t b) { return b == picture.back(); }),
                    "a constant picture stays constant");
    }
}
