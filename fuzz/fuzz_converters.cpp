// rgbsplit and rawconv over arbitrary input files. A run that succeeds must
// have written every pixel; a failed one exits 1.
#include <algorithm>
#include <cstdint>
#include <string>

#include "convert/rawconv.h"
#include "convert/rgbsplit.h"
#include "fuzz/fuzz_support.h"

void fuzz_support::fuzz_one(std::span<const std::uint8_t> data)
{
    const bytes picture(data.begin(), data.end());
    const std::size_t pixels = pixels_of(picture);
    // Testing header_of first keeps the unsigned subtraction from wrapping on a picture shorter
    // than its header. Bytes beyond the last pixel still count as whole.
    const bool whole = header_of(picture) && picture.size() - pic::pic_header_bytes >= 3 * pixels;
#ifdef FUZZ_RGBSPLIT
    const int status =
        run_main(convert::run_rgbsplit, {"rgbsplit", scratch("photo")}, {{"photo.pic", picture}});
#endif
#ifdef FUZZ_RAWCONV
    const int status =
        run_main(convert::run_rawconv, {"rawconv", scratch("photo")}, {{"photo.pic", picture}});
#endif
    // This holds one way only: a whole picture may still be refused with 1.
    require(status == 1 || whole, "success only with every pixel there");
    if (status != 0) return;
#ifdef FUZZ_RGBSPLIT
    const bytes red = read_file(scratch("photo.r8"));
    const bytes blue = read_file(scratch("photo.b8"));
    require(red.size() == pixels && blue.size() == pixels, "plane size");
    for (std::size_t j = 0; j < pixels; ++j) {
        // Pixel j starts at byte 4 + 3 * j with red first and blue two bytes on, so pixel 1 has
        // them at 7 and 9.
        require(red[j] == picture[4 + 3 * j] && blue[j] == picture[6 + 3 * j], "plane bytes");
    }
#endif
#ifdef FUZZ_RAWCONV
    const bytes raw = read_file(scratch("photo.raw"));
    require(raw.size() == 32 + 3 * pixels, "raw size");
    // The size check above bounds this to 3 * pixels bytes, which the picture is known to hold
    // after a success.
    require(std::equal(raw.begin() + 32, raw.end(), picture.begin() + 4), "raw pixels");
#endif
}
