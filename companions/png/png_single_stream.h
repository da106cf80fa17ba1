#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "companions/png/png_stripes.h"

// The image data of a picture of one stripe: one zlib stream fed a row at a
// time and cut into IDAT chunks of 8192 bytes, its window narrowed to what a
// small picture needs, as libpng lays it out, so that such a file is byte for
// byte the one libpng makes of the picture. Nothing here does I/O.
namespace companions::png_codec {

class single_stream {
   public:
    single_stream(const compression_settings& settings, std::size_t row_bytes, std::uint32_t height);
    ~single_stream();
    single_stream(const single_stream&) = delete;
    single_stream& operator=(const single_stream&) = delete;

    // The picture's next whole rows of row_bytes. False when zlib runs out of
    // memory, here or in finish().
    bool add_rows(std::span<const std::uint8_t> rows);
    // After the last row: the end of the stream, in the last chunk.
    bool finish();

    // The chunks completed and not yet taken, each whole with its CRC.
    std::span<const std::uint8_t> chunks() const { return chunks_; }
    void clear_chunks() { chunks_.clear(); }

   private:
    bool compress(std::span<const std::uint8_t> bytes, int flush);
    void close_chunk();

    compression_settings settings_;
    std::size_t row_bytes_;
    std::uint64_t image_bytes_;  // every filtered row of the picture
    z_stream stream_{};
    bool ready_ = false;
    bool chunk_closed_ = false;
    std::vector<std::uint8_t> prior_;
    std::vector<std::uint8_t> filtered_;
    std::vector<std::uint8_t> chunk_data_;
    std::vector<std::uint8_t> chunks_;
};

}  // namespace companions::png_codec
