#pragma once

#include "companions/picinfo/byte_source.h"
#include "companions/picinfo/format_facts.h"

namespace companions {

// A netpbm file's header, of any kind: P1 to P6 (PBM, PGM and PPM, plain or
// binary) with their size and maxval, and P7 (PAM) with its header lines
// (WIDTH, HEIGHT, DEPTH, MAXVAL, TUPLTYPE, up to ENDHDR). The source stands at
// the file's first byte.
format_facts read_netpbm_facts(byte_source& source);

}  // namespace companions
