#pragma once

#include <cstdint>
#include <cstdio>

namespace ppm {

// Copies `count` bytes from in to out in large blocks. An input that ends early
// fails with `truncated` once what it held is written; a failed write with
// `write_failure`. Messages go out as "<program>: <message>".
void copy_stream(const char* program, std::FILE* in, std::FILE* out, std::uint64_t count,
                 const char* truncated, const char* write_failure);

}  // namespace ppm
