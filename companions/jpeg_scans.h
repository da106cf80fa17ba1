#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// What a JPEG file's markers say about its scans, read from its bytes alone.
namespace companions::jpeg_codec {

// The scans of a file whose first scan starts `data`, at the coded data after
// its header: one for that scan and one for each start-of-scan marker that
// follows, up to the end marker. Marker segments are skipped by their length,
// so no byte inside a table or a comment is taken for a marker.
std::size_t count_scans(std::span<const std::uint8_t> data);

}  // namespace companions::jpeg_codec
