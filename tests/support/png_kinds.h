#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/png_files.h"

namespace testing_support {

// A PNG file of one kind, made through libpng, and what png2pic must make of it.
struct png_kind {
    std::string title;
    png_fixture fixture;
    bytes picture;  // what png2pic writes
    bytes mask;     // what --alpha-mask writes
};

void PrintTo(const png_kind& kind, std::ostream* os);

// Every kind a PNG file can be: each colour type at each of its depths, with
// and without transparency, interlaced or not; 37 x 11 pixels each.
const std::vector<png_kind>& every_png_kind();

// PIC pictures that pic2png writes in several stripes: rows of 2100, 196605
// and 700 bytes, heights that end a stripe short. A title that starts with
// "mask" is a mask picture.
const std::vector<std::pair<std::string, bytes>>& striped_pictures();

}  // namespace testing_support
