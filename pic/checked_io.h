#pragma once

#include <cstdio>

namespace pic {

// Prints "<program>: <message>" on standard error and ends with status 1.
[[noreturn]] void fail(const char* program, const char* message);
// Text for standard error. Once an input turns out to be the file standard
// error writes to, nothing more goes there: the run that has a message ends
// with status 1 all the same, with its input unchanged.
void print_error(const char* text);
// A new run: standard error is taken as safe until an input says otherwise.
void start_messages();

// fopen in binary mode, with no buffer of its own: the programs read in large
// blocks, which go straight from the file into memory. A directory is refused
// like a missing file: it opens on some systems but holds no picture.
std::FILE* open_for_reading(const char* path);
// Standard input, as bytes.
std::FILE* open_standard_input();

void close_input(std::FILE* stream);

}  // namespace pic
