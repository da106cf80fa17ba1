#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "companions/jpeg/jpeg_limits.h"

// A JPEG file decoded through libjpeg with the library's default settings, to
// 8-bit RGB rows (gray files too). The reader owns the decoder and frees it
// however the run ends. Every call that can fail returns false and leaves one
// line in failure(): "corrupt JPEG file: ..." for damage, "... not supported"
// for what is valid but not handled. The library's warnings about damaged data
// are failures here: it would otherwise fill what is missing with gray and go on.
namespace companions::jpeg_codec {

class jpeg_reader {
   public:
    // `input_name` names the input in a read error's line; nullptr is standard input.
    jpeg_reader(std::FILE* input, const char* input_name);
    ~jpeg_reader();
    jpeg_reader(const jpeg_reader&) = delete;
    jpeg_reader& operator=(const jpeg_reader&) = delete;

    // The markers up to the first scan; a file of several scans is read
    // whole here, and its scans counted.
    bool read_header();
    // The size the file stores, once its header is read.
    std::uint32_t stored_width() const;
    std::uint32_t stored_height() const;
    // The decoder set up for RGB rows, at 1/`reduction` of the stored size
    // (1, 2, 4 or 8; the library rounds each side up).
    bool start_decoding(std::uint32_t reduction = 1);
    // The size of the rows it gives, once decoding has started.
    std::uint32_t width() const;
    std::uint32_t height() const;
    // The file's EXIF block, the data of its first APP1 marker that is one;
    // empty when it has none.
    std::span<const std::uint8_t> exif_block() const;

    // The next `count` rows of width × 3 bytes, one after another in `rows`.
    bool read_rows(std::span<std::uint8_t> rows, std::uint32_t count);
    // How many of them the last read_rows delivered whole; all of them unless it failed.
    std::uint32_t rows_read() const;
    // The rest of the file up to its end marker, checked like the rest.
    bool finish();

    const std::string& failure() const { return failure_; }

    struct state;

   private:
    bool hold_whole_file();

    std::unique_ptr<state> state_;
    std::vector<std::uint8_t> held_;  // a file of several scans, from its first scan's data on
    std::string failure_;
};

}  // namespace companions::jpeg_codec
