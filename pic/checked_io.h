#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

namespace pic {

// Prints "<program>: <message>" on standard error and ends with status 1.
[[noreturn]] void fail(const char* program, const char* message);

// fopen in binary mode. A directory is refused like a missing file: it opens on
// some systems but holds no picture.
std::FILE* open_for_reading(const char* path);
std::FILE* open_for_writing(const char* path);

// True when path names an existing file that is the one behind stream, by any
// name (the same path, a hard link or a symbolic link).
bool is_same_file(const char* path, std::FILE* stream);

// The programs move pixels in large blocks of their own, so their streams keep
// no buffer of their own: each block goes straight between the file and memory.
void use_no_stream_buffer(std::FILE* stream);

// False when fewer bytes than asked for could be written.
bool write_fully(std::FILE* stream, std::span<const std::uint8_t> bytes);

void close_input(std::FILE* stream);
// False when anything written to the stream failed to reach the file.
bool close_output(std::FILE* stream);

}  // namespace pic
