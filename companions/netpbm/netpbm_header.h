#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace companions {

// The header of a binary netpbm file as ppm2pic needs it. On success `failure`
// is empty and the stream stands at the first raster byte.
struct netpbm_header {
    int channels;  // 3 for P6, 1 for P5
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t maxval;
    std::string failure;
    int read_error = 0;  // the system's error number when a read failed: the failure is that
};

// Reads the magic number and the three numbers, with any white space and "#"
// comments between them that the format allows, and the single white space
// character after maxval. Plain (P3/P2) files, other magic numbers, maxvals
// other than 255 and sizes above 65535 are refused with a one-line message
// that names the file by `name` (filters/file_messages.h), as damaged, not
// supported or of another format; a read error is told apart in read_error,
// for the caller to say.
netpbm_header read_netpbm_header(std::FILE* stream, const std::string& name);

}  // namespace companions
