#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "pic/output_file.h"

namespace filters {

// Copies `count` bytes from in to out, read straight into the output's room.
// An input that ends early fails with "<program>: <in_name> is truncated" once
// what it held is written; a read error is said as one, never as a cut.
void copy_stream(const char* program, std::FILE* in, const std::string& in_name, pic::output_file& out,
                 std::uint64_t count);

}  // namespace filters
