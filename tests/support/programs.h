#pragma once

// The programs under test, as built beside the tests (run_program runs the
// target's in their place). The build defines a path for each program it made:
// the PNG and JPEG companions only where their libraries were found.
#include <string>

namespace testing_support {

inline const std::string wmerge = WMERGE_PROGRAM;
inline const std::string maskcomp = MASKCOMP_PROGRAM;
inline const std::string rgbsplit = RGBSPLIT_PROGRAM;
inline const std::string rawconv = RAWCONV_PROGRAM;
inline const std::string ppm2pic = PPM2PIC_PROGRAM;
inline const std::string pic2ppm = PIC2PPM_PROGRAM;
inline const std::string rgbjoin = RGBJOIN_PROGRAM;
inline const std::string raw2pic = RAW2PIC_PROGRAM;
inline const std::string picinfo = PICINFO_PROGRAM;
inline const std::string picscale = PICSCALE_PROGRAM;
inline const std::string piccrop = PICCROP_PROGRAM;
#ifdef PNG2PIC_PROGRAM
inline const std::string png2pic = PNG2PIC_PROGRAM;
inline const std::string pic2png = PIC2PNG_PROGRAM;
#endif
#ifdef JPEG2PIC_PROGRAM
inline const std::string jpeg2pic = JPEG2PIC_PROGRAM;
inline const std::string pic2jpeg = PIC2JPEG_PROGRAM;
#endif

inline const std::string version = PICTOOLS_VERSION;

}  // namespace testing_support
