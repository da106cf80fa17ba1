#pragma once

#include "tests/support/pictures.h"

namespace testing_support {

// scan_per_colour: a baseline (SOF0) file with a scan for each colour, which
// a decoder must hold whole as it does a progressive one. arithmetic and
// arithmetic_gray: baseline, arithmetic-coded; arithmetic_progressive too.
enum class jpeg_kind {
    baseline,
    progressive,
    gray,
    cmyk,
    scan_per_colour,
    arithmetic,
    arithmetic_gray,
    arithmetic_progressive
};

// A JPEG file of width × height pixels made through libjpeg from `samples`
// (3 a pixel; 1 for gray, 4 for CMYK).
bytes encode_jpeg(jpeg_kind kind, std::uint32_t width, std::uint32_t height, const bytes& samples);

// A progressive gray file of 1 + 63 × (1 + refinements) scans: one for the DC
// coefficients, then for each AC coefficient a first scan and `refinements`
// scans that add a bit each.
// With a restart interval (in MCUs), every scan's data holds restart markers,
// FF D0 to FF D7 in turn.
bytes encode_jpeg_of_many_scans(std::uint32_t width, std::uint32_t height, const bytes& samples,
                                int refinements, unsigned int restart_interval = 0);

// The file with the frame header's size set to width × height.
bytes with_jpeg_size(bytes file, std::uint16_t width, std::uint16_t height);

// The offset of the first marker FF `code` (0xDA: the first scan's header).
std::size_t jpeg_marker_offset(const bytes& file, std::uint8_t code);

// The PIC picture of a JPEG file as libjpeg decodes it with its defaults, whole
// in memory: the reference the program must equal.
bytes decode_jpeg_as_pic(const bytes& file);

}  // namespace testing_support
