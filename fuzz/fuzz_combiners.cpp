// wmerge and maskcomp over arbitrary pictures and weights. A run that succeeds
// must have written the full picture the formula gives; a failed one exits 1;
// no input is ever changed, even when it is also named as the out picture.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#ifdef FUZZ_WMERGE
#include "wmerge/weight.h"
#include "wmerge/wmerge.h"
#endif
#ifdef FUZZ_MASKCOMP
#include "maskcomp/maskcomp.h"
#endif

using namespace fuzz_support;

namespace {

std::size_t pixel_count(const bytes& picture)
{
    return picture.size() < 4 ? 0
                              : std::size_t(picture[0] | picture[1] << 8) * (picture[2] | picture[3] << 8);
}

std::string input_name(int index)
{
    return scratch("in" + std::to_string(index + 1) + ".pic");
}

std::string out_name(FuzzedDataProvider& input, int inputs)
{
    const int choice = input.ConsumeIntegralInRange(0, inputs + 1);
    if (choice == 0) return scratch("out.pic");
    if (choice <= inputs) return input_name(choice - 1);
    return scratch("./in1.pic");
}

void check_inputs_kept(const bytes* inputs, int count)
{
    for (int i = 0; i < count; ++i) {
        require(read_file(input_name(i)) == inputs[i], "an input changed");
    }
}

#ifdef FUZZ_WMERGE
int fuzz_one(FuzzedDataProvider& input)
{
    const std::string weight1 = input.ConsumeRandomLengthString(6);
    const std::string weight2 = input.ConsumeRandomLengthString(6);
    const std::string out = out_name(input, 2);
    const bytes pictures[2] = {
        input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 4096)),
        input.ConsumeRemainingBytes<std::uint8_t>()};
    write_file(input_name(0), pictures[0]);
    write_file(input_name(1), pictures[1]);
    remove_file(scratch("out.pic"));
    const int status =
        run_main(wmerge::run_wmerge, {"wmerge", input_name(0), input_name(1), weight1, weight2, out});
    require(status == 0 || status == 1, "exit status");
    check_inputs_kept(pictures, 2);
    if (status == 0) {
        const bytes result = read_file(out);
        const int w1 = *wmerge::read_weight(weight1.c_str());
        const int w2 = *wmerge::read_weight(weight2.c_str());
        require(result.size() == 4 + 3 * pixel_count(pictures[0]), "out picture size");
        for (std::size_t i = 4; i < result.size(); ++i) {
            require(result[i] == (pictures[0][i] * w1 + pictures[1][i] * w2) / (w1 + w2), "blend");
        }
    }
    return 0;
}
#endif

#ifdef FUZZ_MASKCOMP
int fuzz_one(FuzzedDataProvider& input)
{
    const std::string out = out_name(input, 3);
    const bytes pictures[3] = {
        input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 4096)),
        input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 4096)),
        input.ConsumeRemainingBytes<std::uint8_t>()};
    for (int i = 0; i < 3; ++i) write_file(input_name(i), pictures[i]);
    remove_file(scratch("out.pic"));
    const int status =
        run_main(maskcomp::run_maskcomp, {"maskcomp", input_name(0), input_name(1), input_name(2), out});
    require(status == 0 || status == 1, "exit status");
    check_inputs_kept(pictures, 3);
    if (status == 0) {
        const bytes result = read_file(out);
        require(result.size() == 4 + 3 * pixel_count(pictures[0]), "out picture size");
        for (std::size_t i = 4; i < result.size(); ++i) {
            const int m = pictures[2][4 + (i - 4) / 3];
            require(result[i] == (m * pictures[1][i] + (255 - m) * pictures[0][i]) / 255, "composite");
        }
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
