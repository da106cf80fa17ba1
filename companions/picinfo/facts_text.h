#pragma once

#include <string>

#include "companions/picinfo/format_facts.h"

namespace companions {

// What follows "a PNG file, not a PIC picture" on a file's line: ": 400 x 300,
// RGB with alpha, 8-bit, not interlaced", and a cut or damaged header said
// last; empty when the header has nothing more to say.
std::string facts_line(const format_facts& facts);

// The facts' JSON members, each after ", ": header, problem, channels,
// bit_depth, colour_type, interlaced, alpha, coding, arithmetic, orientation,
// oriented_width, oriented_height, magic and maxval; every one null where it
// does not apply, all of them without facts.
std::string facts_json_members(const format_facts* facts);

}  // namespace companions
