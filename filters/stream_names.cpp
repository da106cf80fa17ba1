/*
 * Treats a null or "-" file name as a standard stream.
 */
#include "filters/stream_names.h"

#include <cstring>

namespace filters {

bool names_standard_stream(const char* name)
{
    // The null test comes first because strcmp must not be given a null pointer.
    return name == nullptr || std::strcmp(name, "-") == 0;
}

}  // namespace filters
