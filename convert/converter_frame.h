#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "pic/output_file.h"
#include "pic/pic_header.h"

// The run that rgbsplit and rawconv share: program name, argument check, file
// names from the base name, opening order, progress lines, and a header that must be whole.
// Every message goes to standard output, an "ERROR: " line that ends the run
// with 1; only "ERROR: cannot write standard output" goes to standard error.
namespace convert {

struct converter_texts {
    const char* title;                        // "PIC to RGB converter\n"
    std::span<const char* const> extensions;  // opened in this order
    const char* writing_format;               // one %s
    bool writing_names_output;                // else the base name fills the %s
};

struct conversion {
    std::FILE* input;
    std::vector<pic::output_file> outputs;  // in the order of the extensions
    pic::pic_header header;
    std::uint64_t pixels;
};

// What follows the last '/' or '\' of the invocation name.
std::string program_name(const char* invocation);

conversion start_conversion(int argc, char** argv, const converter_texts& texts);

// Reads a block of whole chunks (the last one may be the shorter rest). `bytes`
// comes back as the length of the chunks read in full; `truncated` tells that
// the input ended early, which fail_premature_eof reports once those chunks
// have been written, as reading chunk by chunk would have.
struct chunk_block {
    std::size_t bytes;
    bool truncated;
};
chunk_block read_chunk_block(const conversion& run, std::span<std::uint8_t> block, std::size_t chunk_bytes);

// Writes what the outputs hold, then "ERROR: premature EOF", the header's message.
[[noreturn]] void fail_premature_eof(conversion& run);

// Closes every file, then makes sure the progress lines reached standard output.
void finish_conversion(conversion& run);

}  // namespace convert
