// wmerge and maskcomp over arbitrary pictures and weights. A run that succeeds
// must have written the full picture the formula gives; a failed one exits 1;
// no input is ever changed, even when it is also named as the out picture.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#ifdef FUZZ_WMERGE
#include "wmerge/weight.h"
#include "wmerge/wmerge.h"
#endif
#ifdef FUZZ_MASKCOMP
#include "maskcomp/maskcomp.h"
#endif

namespace {

using namespace fuzz_support;

std::string input_name(int index)
{
    // Indexes count from 0 and names from 1, so index 0 is in1.pic, the file out_name also reaches
    // as ./in1.pic.
    return "in" + std::to_string(index + 1) + ".pic";
}

// Draws one number from 0 to inputs + 1. With two inputs, 0 gives a fresh out.pic, 1 and 2 give
// in1.pic and in2.pic themselves, and 3 gives the first input under another spelling.
std::string out_name(FuzzedDataProvider& input, int inputs)
{
    const int choice = input.ConsumeIntegralInRange(0, inputs + 1);
    if (choice == 0) return scratch("out.pic");
    if (choice <= inputs) return scratch(input_name(choice - 1));
    // The same file as in1.pic but a different path text, so comparing the two names as strings
    // would not show that they are one file.
    return scratch("./in1.pic");
}

// The pictures of a run, each written to its input_name; all but the last of
// at most 4096 bytes.
std::vector<input_file> pictures(FuzzedDataProvider& input, int count)
{
    std::vector<input_file> files;
    for (int i = 0; i < count; ++i) {
        if (i + 1 == count) {
            // The last picture takes whatever is left, so anything else a target draws must be
            // drawn before it calls pictures.
            files.emplace_back(input_name(i), input.ConsumeRemainingBytes<std::uint8_t>());
        } else {
            const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 4096);
            files.emplace_back(input_name(i), input.ConsumeBytes<std::uint8_t>(length));
        }
    }
    return files;
}

}  // namespace

#ifdef FUZZ_WMERGE
void fuzz_support::fuzz_one(std::span<const std::uint8_t> data)
{
    FuzzedDataProvider input(data.data(), data.size());
    const std::string weight1 = input.ConsumeRandomLengthString(6);
    const std::string weight2 = input.ConsumeRandomLengthString(6);
    const std::string out = out_name(input, 2);
    const std::vector<input_file> files = pictures(input, 2);
    const bytes& first = files[0].second;
    const bytes& second = files[1].second;
    const int status =
        run_main(wmerge::run_wmerge,
                 {"wmerge", scratch(input_name(0)), scratch(input_name(1)), weight1, weight2, out}, files);
    if (status == 0) {
        const bytes result = read_file(out);
        // Dereferenced without a test: exit status 0 is taken to mean that both weights could be
        // read. c_str() ends the text at its first zero byte, just as the program saw it in argv.
        const int w1 = *wmerge::read_weight(weight1.c_str());
        const int w2 = *wmerge::read_weight(weight2.c_str());
        require(result.size() == pic::pic_header_bytes + 3 * pixels_of(first), "out picture size");
        for (std::size_t i = pic::pic_header_bytes; i < result.size(); ++i) {
            // The bytes widen to int and the division drops the fraction: weights 1 and 3 over
            // samples 100 and 201 give 703 / 4 = 175.
            require(result[i] == (first[i] * w1 + second[i] * w2) / (w1 + w2), "blend");
        }
    }
}
#endif

#ifdef FUZZ_MASKCOMP
void fuzz_support::fuzz_one(std::span<const std::uint8_t> data)
{
    FuzzedDataProvider input(data.data(), data.size());
    const std::string out = out_name(input, 3);
    const std::vector<input_file> files = pictures(input, 3);
    const bytes& picture = files[0].second;
    const bytes& background = files[1].second;
    const bytes& mask = files[2].second;
    const int status = run_main(
        maskcomp::run_maskcomp,
        {"maskcomp", scratch(input_name(0)), scratch(input_name(1)), scratch(input_name(2)), out}, files);
    if (status == 0) {
        const bytes result = read_file(out);
        require(result.size() == pic::pic_header_bytes + 3 * pixels_of(picture), "out picture size");
        for (std::size_t i = pic::pic_header_bytes; i < result.size(); ++i) {
            // The mask has one byte for each pixel and the result three, so result bytes 4, 5 and
            // 6 all use mask[4], and byte 7 moves on to mask[5].
            const int m = mask[pic::pic_header_bytes + (i - pic::pic_header_bytes) / 3];
            // A mask of 0 keeps the picture and 255 takes the background. In between, 128 over
            // background 200 and picture 100 gives 38300 / 255 = 150, rounded down.
            require(result[i] == (m * background[i] + (255 - m) * picture[i]) / 255, "composite");
        }
    }
}
#endif
