#pragma once

#include <cstddef>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace companions::jpeg_codec {

// Called between rows of blocks as they are decoded, for the arithmetic
// decoder's silence (the Huffman decoder warns of a marker met early itself):
// stops the decoder through its error exit when the scan looks cut.
void refuse_a_cut_arithmetic_scan(j_decompress_ptr decoder);

}  // namespace companions::jpeg_codec
