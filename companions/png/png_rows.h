#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "companions/png/png_reader.h"

// The rows of a PNG file as PIC rows: colour, or with --as-mask mask rows, and
// with --alpha-mask the alpha of each as a mask row beside it. They come from
// libpng a piece at a time, or from the whole image an interlaced file was read
// into.
namespace companions {

class png_rows {
   public:
    // `most_rows`: the most rows that one decode call is asked for.
    png_rows(png_codec::png_reader& reader, bool as_mask, bool with_alpha_mask, std::size_t most_rows);

    // Bytes of one PIC row (colour or mask).
    std::size_t pic_row_bytes() const { return pic_row_; }
    std::uint32_t rows_left() const { return info_.height - next_row_; }

    // An interlaced file is read whole first; false when that failed, the
    // reader's failure or, where the system refused the memory, out_of_memory().
    bool read_image();
    bool out_of_memory() const { return out_of_memory_; }
    // Up to `rows` rows into `pixels`, and their mask rows into mask(): all of
    // them, or those before the one that failed to decode or held a palette
    // index beyond the palette (that row and those after it are left out, as a
    // cut would leave them).
    enum class row_failure { none, decoding, palette };
    struct decoded {
        std::uint32_t rows;
        row_failure failure;
    };
    decoded decode(std::span<std::uint8_t> pixels, std::uint32_t rows);
    // The mask rows of the last decode.
    std::span<const std::uint8_t> mask(std::uint32_t rows) const;

   private:
    png_codec::png_reader& reader_;
    const png_codec::png_picture_info& info_;
    bool as_mask_;
    bool with_alpha_mask_;
    std::size_t raw_row_;
    std::size_t pic_row_;
    // An 8-bit RGB row is a PIC row as it stands: it is decoded straight into
    // the output. Other rows are unpacked into `raw_` first.
    bool in_place_;
    std::vector<std::uint8_t> raw_;
    std::vector<std::uint8_t> image_;  // interlaced files only
    std::vector<std::uint8_t> mask_rows_;
    std::uint32_t next_row_ = 0;
    bool out_of_memory_ = false;
};

}  // namespace companions
