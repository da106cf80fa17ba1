#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/jpeg_files.h"

namespace testing_support {

// Soft shapes, as a camera sees them, so that the coder has real work:
// `channels` samples a pixel.
bytes scene(std::uint32_t width, std::uint32_t height, int channels);

// Samples a pixel of the kind: 1 for gray, 4 for CMYK, else 3.
int channels_of(jpeg_kind kind);

// A JPEG file that jpeg2pic decodes: a kind and a size.
struct jpeg_case {
    std::string title;
    jpeg_kind kind;
    std::uint32_t width;
    std::uint32_t height;
};

void PrintTo(const jpeg_case& c, std::ostream* os);

// Every kind jpeg2pic takes, and sizes that stress its rows: many, a tall
// strip, one pixel.
const std::vector<jpeg_case>& every_jpeg_case();

// The case's file, made through libjpeg from its scene.
bytes encode_jpeg_case(const jpeg_case& c);

}  // namespace testing_support
