#pragma once

#include <cstdint>
#include <cstdio>

#include "pic/output_file.h"

namespace filters {

// Copies `count` bytes from in to out, read straight into the output's room.
// An input that ends early fails with "<program>: <truncated>" once what it
// held is written; one that cannot be read, with "cannot read NAME: REASON"
// (`in_name` nullptr for standard input).
void copy_stream(const char* program, std::FILE* in, const char* in_name, pic::output_file& out,
                 std::uint64_t count, const char* truncated);

}  // namespace filters
