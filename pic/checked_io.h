#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

// The programs' inputs: opened, read and closed. A read says what came and
// the system's error number when it failed; nothing here prints.
namespace pic {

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

// What one read gave: `bytes`, fewer than asked only at the end of the data or
// on a read error; `error` is the system's error number of a failed read, 0 at
// the end of the data. A read error is never taken for the end.
struct read_result {
    std::size_t bytes;
    int error;
};
read_result read_bytes(std::FILE* stream, std::span<std::uint8_t> into);
// One byte as getc gives it, EOF at the end of the data or on a read error;
// `error` takes the system's error number of the first read that failed.
int read_byte(std::FILE* stream, int& error);

void close_input(std::FILE* stream);

}  // namespace pic
