#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// An 8-bit RGB or gray PNG made row by row through libpng. The writer owns
// libpng's state; the file's bytes collect in memory until the caller takes
// them (pending, then clear_pending), so that writing them out, and a failure
// to, stay outside libpng's calls.
namespace companions::png_codec {

struct png_compression {
    int zlib_level;     // 0 to 9
    int zlib_strategy;  // Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE, ...
    int row_filters;    // PNG_FILTER_* bits
};

class png_writer {
   public:
    png_writer();
    ~png_writer();
    png_writer(const png_writer&) = delete;
    png_writer& operator=(const png_writer&) = delete;

    // The signature and the header chunk.
    bool start(std::uint32_t width, std::uint32_t height, bool gray, const png_compression& compression);
    // `count` rows of width × 3 (or width, gray) bytes one after another.
    bool write_rows(std::span<const std::uint8_t> rows, std::uint32_t count);
    // The last compressed bytes and the end chunk.
    bool finish();

    std::span<const std::uint8_t> pending() const;
    void clear_pending();

    const std::string& failure() const { return failure_; }

    struct state;

   private:
    std::unique_ptr<state> state_;
    std::string failure_;
};

}  // namespace companions::png_codec
