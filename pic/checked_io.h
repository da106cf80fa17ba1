#pragma once

#include <cstdio>

namespace pic {

// Prints "<program>: <message>" on standard error and ends with status 1.
[[noreturn]] void fail(const char* program, const char* message);

// fopen in binary mode, with no buffer of its own: the programs read in large
// blocks, which go straight from the file into memory. A directory is refused
// like a missing file: it opens on some systems but holds no picture.
std::FILE* open_for_reading(const char* path);
// The same for a file whose start is read a few bytes at a time (a netpbm
// header of any length): through the stream's buffer, as a pipe is. Reads of a
// buffer's size and more still go straight into memory.
std::FILE* open_for_reading_buffered(const char* path);
// Standard input, as bytes.
std::FILE* open_standard_input();

// True when path names an existing file that is the one behind stream, by any
// name (the same path, a hard link or a symbolic link).
bool is_same_file(const char* path, std::FILE* stream);
// True when standard output is the file behind `input`; only a plain file or a
// disk can be, never a pipe, a terminal or another device.
bool standard_output_is(std::FILE* input);

void close_input(std::FILE* stream);

}  // namespace pic
