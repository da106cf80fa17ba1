// png2pic and jpeg2pic over arbitrary bytes. A run ends with 0 or 1, never a
// crash; one that succeeds wrote the whole picture its header promised (and
// the whole mask); the input never changes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#ifdef FUZZ_PNG2PIC
#include "companions/png/png2pic.h"
#endif
#ifdef FUZZ_JPEG2PIC
#include "companions/jpeg/jpeg2pic.h"
#endif

void fuzz_support::fuzz_one(std::span<const std::uint8_t> data)
{
    const bytes input(data.begin(), data.end());
    const std::string in = scratch("in");
#ifdef FUZZ_PNG2PIC
    // The last byte picks the options, so the corpus reaches every path.
    const int choice = data.empty() ? 0 : data.back() % 3;
    std::vector<std::string> args{"png2pic"};
    if (choice == 1) args.insert(args.end(), {"--alpha-mask", scratch("mask.pic")});
    if (choice == 2) args.push_back("--as-mask");
    args.insert(args.end(), {in, scratch("out.pic")});
    const int status = run_main(companions::run_png2pic, args, {{"in", input}});
    const std::size_t channels = choice == 2 ? 1 : 3;
#endif
#ifdef FUZZ_JPEG2PIC
    // The size picks --auto-orient half the time, and --at-least two thirds.
    std::vector<std::string> args{"jpeg2pic"};
    if (data.size() % 2 == 1) args.push_back("--auto-orient");
    if (data.size() / 2 % 3 == 1) args.insert(args.end(), {"--at-least", "1x"});
    if (data.size() / 2 % 3 == 2) args.insert(args.end(), {"--at-least", "24x16"});
    args.insert(args.end(), {in, scratch("out.pic")});
    const int status = run_main(companions::run_jpeg2pic, args, {{"in", input}});
    const int choice = 0;
    const std::size_t channels = 3;
#endif
    if (status == 0) {
        const bytes out = read_file(scratch("out.pic"));
        require(header_of(out) && out.size() == pic::pic_header_bytes + channels * pixels_of(out),
                "a success wrote every pixel");
        if (choice == 1) {
            const bytes mask = read_file(scratch("mask.pic"));
            require(mask.size() == pic::pic_header_bytes + pixels_of(out) &&
                        std::equal(mask.begin(), mask.begin() + 4, out.begin()),
                    "a success wrote the whole mask");
        }
    }
}
