#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// What a JPEG file's markers say about its scans, read from its bytes alone.
namespace companions::jpeg_codec {

// The scans of a file whose first scan starts `data`, at the coded data after
// its header: one for that scan and one for each start-of-scan marker that
// follows, up to the end marker. Marker segments are skipped by their length,
// so no byte inside a table or a comment is taken for a marker.
std::size_t count_scans(std::span<const std::uint8_t> data);

// What the library may still take for a held file's coefficients, within
// `limit` in all; none when the file alone fills it, since the library reads a
// bound of 0 as no bound at all.
std::optional<long> memory_left_after_holding(std::size_t held_bytes, long limit);

}  // namespace companions::jpeg_codec
