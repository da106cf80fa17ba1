#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "companions/formats/other_formats.h"

// What another format's header says of its picture, read from the header
// alone, no pixel decoded: each field is none where the format has no such
// thing or its header did not say.
namespace companions {

enum class header_state { complete, cut, damaged };

struct format_facts {
    explicit format_facts(other_format of) : format(of) {}

    other_format format;
    header_state state = header_state::complete;
    std::string problem;  // what is cut or damaged, for the line: "the file ends inside the IHDR chunk"
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    std::optional<int> channels;             // a pixel's samples: PNG, JPEG's components, netpbm
    std::optional<int> bit_depth;            // PNG, JPEG's sample precision
    std::optional<std::string> colour_type;  // PNG: gray, rgb, palette, gray-alpha, rgb-alpha
    std::optional<bool> interlaced;          // PNG
    std::optional<bool> alpha;               // PNG: an alpha channel or a tRNS chunk
    std::optional<std::string> coding;  // JPEG: baseline, sequential, progressive, lossless, hierarchical
    std::optional<bool> arithmetic;     // JPEG
    std::optional<int> orientation;     // JPEG with an EXIF block
    std::optional<std::uint32_t> oriented_width;  // JPEG, as turned by its orientation
    std::optional<std::uint32_t> oriented_height;
    std::optional<std::string> magic;     // netpbm: P1 to P7
    std::optional<std::uint32_t> maxval;  // netpbm but PBM
};

}  // namespace companions
