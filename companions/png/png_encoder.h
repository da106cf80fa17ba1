#pragma once

#include <cstdint>
#include <cstdio>

#include "companions/png/png_stripes.h"
#include "pic/checked_io.h"
#include "pic/output_file.h"

// A PIC picture's pixels made into an 8-bit RGB or gray PNG file as they are
// read. A picture of one stripe is one zlib stream made a row at a time
// (png_single_stream.h); a larger one is cut into stripes that helper threads
// filter and compress side by side and that go out in order, an IDAT chunk
// each. The file's bytes depend on the picture and the level alone, never on
// the number of threads.
namespace companions::png_codec {

struct png_encoding {
    std::uint32_t width;
    std::uint32_t height;
    bool gray;
    int level;         // 0 (stored) to 9; 1 is the default
    unsigned threads;  // at least 1
};

// How an encoding ended. When the input ended early, the file holds the whole
// rows that came, and `read` is the read that came short.
enum class encode_end { done, input_short, out_of_memory };
struct encode_result {
    encode_end end;
    pic::read_result read{};
};

class png_encoder {
   public:
    explicit png_encoder(const png_encoding& encoding);

    // Reads the pixels from `in`, whose header is read, and writes the file to `out`.
    encode_result encode(std::FILE* in, pic::output_file& out) const;

   private:
    encode_result encode_one_stream(std::FILE* in, pic::output_file& out) const;
    encode_result encode_stripes(std::FILE* in, pic::output_file& out) const;

    png_encoding encoding_;
    compression_settings settings_;
    stripe_plan plan_;
};

}  // namespace companions::png_codec
