#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "companions/png/png_samples.h"

// A PNG file read through libpng, row by row. The reader owns libpng's state
// and frees it however the run ends. Every call that can fail returns false and
// leaves one line in failure(); libpng's own warnings are silenced, and damage
// anywhere (a bad CRC in any chunk included) is a failure, as is a read error
// ("cannot read NAME: REASON", never taken for a cut file).
namespace companions::png_codec {

struct png_picture_info {
    std::uint32_t width;
    std::uint32_t height;
    bool interlaced;
    png_samples::sample_format format;
};

class png_reader {
   public:
    // `input_name` names the input in a read error's line; nullptr is standard input.
    png_reader(std::FILE* input, const char* input_name);
    ~png_reader();
    png_reader(const png_reader&) = delete;
    png_reader& operator=(const png_reader&) = delete;

    // The signature and every chunk up to the pixels.
    bool read_info();
    const png_picture_info& info() const { return info_; }
    // Sets libpng up to hand over rows as png_samples takes them; called once
    // the size is known to be one the caller takes, since it sets memory aside
    // for a row.
    bool start_rows();

    // The next `count` rows of a non-interlaced file, unpacked as
    // png_samples::row_bytes says, one after another in `rows`.
    bool read_rows(std::span<std::uint8_t> rows, std::uint32_t count);
    // How many of them the last read_rows delivered whole; all of them unless it failed.
    std::uint32_t rows_read() const;
    // Every row of an interlaced file at once, all its passes.
    bool read_interlaced_image(std::span<std::uint8_t> image);
    // What follows the pixels, up to the end chunk, checked like the rest.
    bool read_end();

    const std::string& failure() const { return failure_; }

    struct state;

   private:
    std::unique_ptr<state> state_;
    png_picture_info info_{};
    std::string failure_;
};

}  // namespace companions::png_codec
