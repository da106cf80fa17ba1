// rgbsplit and rawconv over arbitrary input files. A run that succeeds must
// have written every pixel; a failed one exits 1.
#include <cstdint>
#include <string>

#include "convert/rawconv.h"
#include "convert/rgbsplit.h"
#include "fuzz/fuzz_support.h"

using namespace fuzz_support;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    make_scratch_folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const bytes picture(data, data + size);
    write_file(scratch("photo.pic"), picture);
    const std::size_t pixels =
        size < 4 ? 0 : std::size_t(picture[0] | picture[1] << 8) * (picture[2] | picture[3] << 8);
#ifdef FUZZ_RGBSPLIT
    const int status = run_main(convert::run_rgbsplit, {"rgbsplit", scratch("photo")});
    require(status == 0 || status == 1, "exit status");
    require(status == 1 || (size >= 4 && size - 4 >= 3 * pixels), "success only with every pixel there");
    if (status == 0) {
        const bytes red = read_file(scratch("photo.r8"));
        const bytes blue = read_file(scratch("photo.b8"));
        require(red.size() == pixels && blue.size() == pixels, "plane size");
        for (std::size_t j = 0; j < pixels; ++j) {
            require(red[j] == picture[4 + 3 * j] && blue[j] == picture[6 + 3 * j], "plane bytes");
        }
    }
#endif
#ifdef FUZZ_RAWCONV
    const int status = run_main(convert::run_rawconv, {"rawconv", scratch("photo")});
    require(status == 0 || status == 1, "exit status");
    require(status == 1 || (size >= 4 && size - 4 >= 3 * pixels), "success only with every pixel there");
    if (status == 0) {
        const bytes raw = read_file(scratch("photo.raw"));
        require(raw.size() == 32 + 3 * pixels, "raw size");
        require(std::equal(raw.begin() + 32, raw.end(), picture.begin() + 4), "raw pixels");
    }
#endif
    require(read_file(scratch("photo.pic")) == picture, "the input changed");
    return 0;
}
