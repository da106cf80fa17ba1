/*
 * Picks the header reader by format: PNG, JPEG and netpbm have their own, and the rest share the
 * plain-size reader, which gives back just the format for one it has no case for.
 */
#include "companions/picinfo/read_facts.h"

#include "companions/picinfo/jpeg_facts.h"
#include "companions/picinfo/netpbm_facts.h"
#include "companions/picinfo/plain_size_facts.h"
#include "companions/picinfo/png_facts.h"

namespace companions {

format_facts read_format_facts(other_format format, byte_source& source)
{
    switch (format) {
        case other_format::png:
            return read_png_facts(source);
        case other_format::jpeg:
            return read_jpeg_facts(source);
        case other_format::netpbm:
            return read_netpbm_facts(source);
        default:
            return read_plain_size_facts(format, source);
    }
}

}  // namespace companions
