// pic2jpeg over arbitrary pictures and settings. A run ends with 0 or 1, never
// a crash; one that succeeds wrote a whole JPEG file, from its start marker
// to its end marker; the input never changes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "companions/jpeg/pic2jpeg.h"
#include "fuzz/fuzz_support.h"

void fuzz_support::fuzz_one(std::span<const std::uint8_t> data)
{
    FuzzedDataProvider input(data.data(), data.size());
    const char* samplings[] = {"444", "422", "420"};
    const int quality = input.ConsumeIntegralInRange(0, 101);
    const std::string sampling = samplings[input.ConsumeIntegralInRange(0, 2)];
    const bool mask = input.ConsumeBool();
    const bool progressive = input.ConsumeBool();
    const bool optimize = input.ConsumeBool();
    const bytes picture = input.ConsumeRemainingBytes<std::uint8_t>();
    const std::string in = scratch("in.pic");
    const std::string out = scratch("out.jpg");

    std::vector<std::string> args{"pic2jpeg", "--quality", std::to_string(quality), "--subsampling",
                                  sampling};
    if (mask) args.push_back("--mask");
    if (progressive) args.push_back("--progressive");
    if (optimize) args.push_back("--optimize");
    args.insert(args.end(), {in, out});
    const int status = run_main(companions::run_pic2jpeg, args, {{"in.pic", picture}});
    if (status == 0) {
        const bytes made = read_file(out);
        require(made.size() >= 4 && made[0] == 0xFF && made[1] == 0xD8 && made[made.size() - 2] == 0xFF &&
                    made.back() == 0xD9,
                "a success wrote a whole JPEG file");
        require(quality >= 1 && quality <= 100, "a quality out of range is refused");
    }
}
