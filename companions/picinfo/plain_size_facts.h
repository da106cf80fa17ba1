#pragma once

#include "companions/picinfo/byte_source.h"
#include "companions/picinfo/format_facts.h"

namespace companions {

// The size that a GIF, WebP, BMP or Alchemy RAW file's header gives plainly,
// at a fixed place (a WebP file's in its first chunk, of whichever of its
// three kinds), and whether a WebP file has alpha. A TIFF file gives its size
// only in a directory that may lie anywhere in the file, so none is read.
// The source stands at the file's first byte.
format_facts read_plain_size_facts(other_format format, byte_source& source);

}  // namespace companions
