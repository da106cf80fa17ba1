#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "pic/pic_header.h"

// The run that rgbsplit and rawconv share: program name, argument check, file
// names from the base name, opening order, progress lines, strict header read.
// Every message goes to standard output; an "ERROR: " line ends the run with 1.
namespace convert {

struct converter_texts {
    const char* title;                         // "PIC to RGB converter\n"
    std::span<const char* const> extensions;   // opened in this order
    const char* writing_format;                // one %s
    bool writing_names_output;                 // else the base name fills the %s
};

struct converter_output {
    std::FILE* stream;
    std::string name;
};

struct conversion {
    std::FILE* input;
    std::vector<converter_output> outputs;
    pic::pic_header header;
    std::uint64_t pixels;
};

// What follows the last '/' or '\' of the invocation name.
std::string program_name(const char* invocation);

conversion start_conversion(int argc, char** argv, const converter_texts& texts);

// A chunk that comes back short is "ERROR: premature EOF", as for the header.
void read_chunk(const conversion& run, std::span<std::uint8_t> chunk);
void write_output(const converter_output& output, std::span<const std::uint8_t> bytes);

// Closes every file; a write that failed on the way out is reported here.
void finish_conversion(const conversion& run);

}  // namespace convert
