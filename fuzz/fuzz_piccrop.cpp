// piccrop over arbitrary pictures, windows and fills. A run ends with 0 or 1,
// never a crash; one that succeeds wrote the window's size, and every pixel is
// the picture's where the window lies on it and the fill elsewhere; the input
// never changes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "companions/piccrop/piccrop.h"
#include "fuzz/fuzz_support.h"

void fuzz_support::fuzz_one(std::span<const std::uint8_t> data)
{
    FuzzedDataProvider input(data.data(), data.size());
    const bool mask = input.ConsumeBool();
    const std::size_t channels = mask ? 1 : 3;
    // Mostly a window of a few pixels anywhere near the picture, sometimes any text.
    const auto width = input.ConsumeIntegralInRange<std::int64_t>(1, 40);
    const auto height = input.ConsumeIntegralInRange<std::int64_t>(1, 40);
    const auto left = input.ConsumeIntegralInRange<std::int64_t>(-60, 60);
    const auto top = input.ConsumeIntegralInRange<std::int64_t>(-60, 60);
    // The sign is written even for zero and then the magnitude, so the two offsets need no
    // separator: width 8, height 6, left 0 and top -5 make 8x6+0-5.
    const auto signed_text = [](std::int64_t value) {
        return (value < 0 ? "-" : "+") + std::to_string(value < 0 ? -value : value);
    };
    const std::string window =
        std::to_string(width) + "x" + std::to_string(height) + signed_text(left) + signed_text(top);
    const bool any_window = input.ConsumeBool();
    // Going through c_str() cuts the random text at its first zero byte, so this string is the
    // same one the program reads from argv.
    const std::string window_text = any_window ? input.ConsumeRandomLengthString(16).c_str() : window;
    // What the check below expects outside the picture when no --fill is passed: 255 for a mask,
    // three zeros for a colour picture.
    std::vector<std::uint8_t> fill =
        mask ? std::vector<std::uint8_t>{255} : std::vector<std::uint8_t>{0, 0, 0};
    std::vector<std::string> args{"piccrop"};
    if (mask) args.push_back("--mask");
    if (input.ConsumeBool()) {
        // Draws one value for each channel, giving --fill=12 for a mask or --fill=12,0,255 for a
        // colour picture.
        for (std::uint8_t& sample : fill) sample = input.ConsumeIntegral<std::uint8_t>();
        std::string text = std::to_string(fill[0]);
        for (std::size_t c = 1; c < fill.size(); ++c) text += "," + std::to_string(fill[c]);
        args.push_back("--fill=" + text);
    }
    // Takes all the remaining bytes, so every setting has to be drawn before it.
    const bytes picture = input.ConsumeRemainingBytes<std::uint8_t>();
    const std::string in = scratch("in.pic");
    const std::string out = scratch("out.pic");

    args.insert(args.end(), {window_text, in, out});
    const int status = run_main(companions::run_piccrop, args, {{"in.pic", picture}});
    // Only the window built above has known numbers to check against. Other texts are still run,
    // for their exit status and unchanged input.
    if (status == 0 && window_text == window) {
        const bytes made = read_file(out);
        require(made.size() == pic::pic_header_bytes + std::size_t(width * height) * channels,
                "a success wrote the window");
        require(header_of(made)->width == width && header_of(made)->height == height, "the window's size");
        // The header is dereferenced untested, since a success is taken to mean that the picture
        // had a whole one.
        const std::int64_t from_width = header_of(picture)->width;
        const std::int64_t from_height = header_of(picture)->height;
        for (std::int64_t j = 0; j < height; ++j) {
            for (std::int64_t i = 0; i < width; ++i) {
                // Window pixel (i, j) in the picture's coordinates, signed because a window may
                // start left of or above it: with left = -2, columns 0 and 1 are outside and
                // column 2 is x = 0.
                const std::int64_t x = left + i, y = top + j;
                const bool inside = x >= 0 && x < from_width && y >= 0 && y < from_height;
                for (std::size_t c = 0; c < channels; ++c) {
                    // Rows here are from_width pixels long, while those of made are width long. In
                    // a colour picture 10 wide, x = 3, y = 2, c = 1 reads byte 4 + 23 * 3 + 1 =
                    // 74.
                    const std::uint8_t expected =
                        inside ? picture[4 + std::size_t(y * from_width + x) * channels + c] : fill[c];
                    require(made[4 + std::size_t(j * width + i) * channels + c] == expected,
                            "the picture's pixel inside, the fill outside");
                }
            }
        }
    }
}
