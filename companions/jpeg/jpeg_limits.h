#pragma once

#include <cstddef>
#include <cstdint>

// The bounds a JPEG file is decoded and made within, which the reader and
// the writer hold to and their failures name.
namespace companions::jpeg_codec {

// A file of several scans (progressive, or a baseline one with a scan for
// each colour) is decoded from all of them at once: the file and its
// coefficients are held in memory, up to this much together.
inline constexpr long whole_file_memory_bytes = 512L << 20;

// Each scan is a pass over every coefficient of the picture, so a file of
// many is work without bound. Encoders write about ten (libjpeg's own
// progression) and at most a few dozen; a scan for every coefficient band
// and every bit of refinement, the most that can each add something to a
// colour file, is past two thousand, and a file that needs hundreds is
// one made to be slow. The count is taken from the markers before decoding.
inline constexpr std::size_t largest_scan_count = 300;

// The library's largest side (JPEG_MAX_DIMENSION), within a PIC picture's 65535.
inline constexpr std::uint32_t largest_side = 65500;

// A progressive or optimized file is made from the whole picture's
// coefficients, which the library holds in memory (it has no temporary-file
// fallback), together with the file as it is made, up to this much: the
// same bound as a file of several scans takes to decode.
inline constexpr std::uint64_t whole_picture_memory_bytes = std::uint64_t{512} << 20;

}  // namespace companions::jpeg_codec
