#pragma once

#include "companions/formats/other_formats.h"
#include "companions/picinfo/byte_source.h"
#include "companions/picinfo/format_facts.h"

namespace companions {

// What the header of a file of this format says, by the reader of that
// format; the source stands at the file's first byte.
format_facts read_format_facts(other_format format, byte_source& source);

}  // namespace companions
