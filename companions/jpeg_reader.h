#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

// A JPEG file decoded through libjpeg with the library's default settings, to
// 8-bit RGB rows (gray files too). The reader owns the decoder and frees it
// however the run ends. Every call that can fail returns false and leaves one
// line in failure(). The library's warnings about damaged data are failures
// here: it would otherwise fill what is missing with gray and go on.
namespace companions::jpeg_codec {

// A progressive file is decoded from all its scans at once, held in memory;
// a larger one is refused rather than let grow without bound.
inline constexpr long progressive_memory_bytes = 512L << 20;

class jpeg_reader {
   public:
    explicit jpeg_reader(std::FILE* input);
    ~jpeg_reader();
    jpeg_reader(const jpeg_reader&) = delete;
    jpeg_reader& operator=(const jpeg_reader&) = delete;

    // The markers up to the first scan, and the decoder set up for RGB rows.
    bool start();
    std::uint32_t width() const;
    std::uint32_t height() const;

    // The next `count` rows of width × 3 bytes, one after another in `rows`.
    bool read_rows(std::span<std::uint8_t> rows, std::uint32_t count);
    // How many of them the last read_rows delivered whole; all of them unless it failed.
    std::uint32_t rows_read() const;
    // The rest of the file up to its end marker, checked like the rest.
    bool finish();

    const std::string& failure() const { return failure_; }

    struct state;

   private:
    std::unique_ptr<state> state_;
    std::string failure_;
};

}  // namespace companions::jpeg_codec
