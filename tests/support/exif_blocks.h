#pragma once

#include <cstdint>

#include "tests/support/pictures.h"

namespace testing_support {

// The data of an APP1 marker as cameras write it: "Exif\0\0", a TIFF header in
// either byte order and a first directory whose entries come before and after
// the orientation tag, so that a reader must walk them.
bytes exif_block(std::uint16_t orientation, bool big_endian = false);

// The JPEG file with an APP1 marker of this data after its first marker (SOI
// and JFIF's APP0, where it has one).
bytes with_app1(const bytes& jpeg, const bytes& app1_data);

}  // namespace testing_support
