#pragma once

#include "companions/picinfo/byte_source.h"
#include "companions/picinfo/format_facts.h"

namespace companions {

// A JPEG file's markers up to its frame header, each segment passed over by
// its length but the first EXIF block, which gives the orientation: the frame
// header's size, components, sample precision and coding process (baseline,
// sequential, progressive, lossless or hierarchical, Huffman or arithmetic).
// The source stands at the file's first byte.
format_facts read_jpeg_facts(byte_source& source);

}  // namespace companions
