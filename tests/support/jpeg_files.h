#pragma once

#include "tests/support/pictures.h"

namespace testing_support {

enum class jpeg_kind { baseline, progressive, gray, cmyk };

// A JPEG file of width × height pixels made through libjpeg from `samples`
// (3 a pixel; 1 for gray, 4 for CMYK).
bytes encode_jpeg(jpeg_kind kind, std::uint32_t width, std::uint32_t height, const bytes& samples);

// The PIC picture of a JPEG file as libjpeg decodes it with its defaults, whole
// in memory: the reference the program must equal.
bytes decode_jpeg_as_pic(const bytes& file);

}  // namespace testing_support
