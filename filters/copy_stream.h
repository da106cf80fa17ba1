#pragma once

#include <cstdint>
#include <cstdio>

#include "pic/output_file.h"

namespace filters {

// Copies `count` bytes from in to out, read straight into the output's room.
// An input that ends early fails with "<program>: <truncated>" once what it
// held is written.
void copy_stream(const char* program, std::FILE* in, pic::output_file& out, std::uint64_t count,
                 const char* truncated);

}  // namespace filters
