#pragma once

#include "companions/picinfo/byte_source.h"
#include "companions/picinfo/format_facts.h"

namespace companions {

// A PNG file's header chunk (size, colour type, bit depth, interlacing), its
// CRC and every combination of its fields checked, and the chunks after it up
// to the image data, passed over by their lengths but for a tRNS chunk, which
// gives the picture alpha too. The source stands at the file's first byte.
format_facts read_png_facts(byte_source& source);

}  // namespace companions
