/*
 * Turns PNG rows into PIC pixels or mask rows, a batch at a time, whether they come straight from
 * the reader or from an interlaced image held whole. For an interlaced file read_image must
 * succeed before the first decode. Each decode goes on where the last one ended and overwrites the
 * alpha rows that mask() shows.
 */
#include "companions/png/png_rows.h"

#include <cstring>
#include <new>

#include "pic/pic_header.h"

namespace companions {

// The reader's info must be filled in by now, since the buffers are sized from it; `most_rows`
// then bounds every batch. Rows of 8-bit RGB are read straight into the caller's pixels, so raw_
// stays empty for them.
png_rows::png_rows(png_codec::png_reader& reader, bool as_mask, bool with_alpha_mask, std::size_t most_rows)
    : reader_(reader),
      info_(reader.info()),
      as_mask_(as_mask),
      with_alpha_mask_(with_alpha_mask),
      raw_row_(png_samples::row_bytes(info_.format, info_.width)),
      pic_row_(std::size_t{info_.width} * (as_mask ? 1 : pic::bytes_per_pixel)),
      in_place_(info_.format.kind == png_samples::colour_kind::rgb && info_.format.bit_depth == 8),
      raw_(in_place_ ? 0 : most_rows * raw_row_),
      mask_rows_(with_alpha_mask ? most_rows * info_.width : 0)
{
}

bool png_rows::read_image()
{
    if (!info_.interlaced) return true;
    // The system may refuse it well below the bound (an address-space limit).
    try {
        image_.resize(raw_row_ * info_.height);
    } catch (const std::bad_alloc&) {
        // Tells this failure from the reader's own, which leaves its line in failure().
        out_of_memory_ = true;
        return false;
    }
    return reader_.read_interlaced_image(image_);
}

png_rows::decoded png_rows::decode(std::span<std::uint8_t> pixels, std::uint32_t rows)
{
    const std::span<std::uint8_t> raw = in_place_ ? pixels : std::span(raw_);
    row_failure failed = row_failure::none;
    if (!image_.empty()) {
        std::memcpy(raw.data(), image_.data() + next_row_ * raw_row_, rows * raw_row_);
    } else if (!reader_.read_rows(raw.first(rows * raw_row_), rows)) {
        failed = row_failure::decoding;
        // Rows that came whole before the failure are still converted: if the fifth of eight
        // fails, four are returned along with it.
        rows = reader_.rows_read();
    }
    for (std::uint32_t y = 0; y < rows; ++y) {
        const auto pic_row = pixels.subspan(y * pic_row_, pic_row_);
        const auto raw_row = raw.subspan(y * raw_row_, raw_row_);
        if (as_mask_) {
            png_samples::gray_to_mask(info_.format, raw_row, pic_row);
        } else if (!in_place_ && !png_samples::to_rgb(info_.format, raw_row, pic_row)) {
            // The y rows before this one are complete and count as done. This failure replaces a
            // decoding one, which lies further down the picture.
            next_row_ += y;
            return {y, row_failure::palette};
        }
        if (with_alpha_mask_)
            png_samples::alpha_to_mask(info_.format, raw_row,
                                       std::span(mask_rows_).subspan(y * info_.width, info_.width));
    }
    next_row_ += rows;
    return {rows, failed};
}

std::span<const std::uint8_t> png_rows::mask(std::uint32_t rows) const
{
    return std::span(mask_rows_).first(std::size_t{rows} * info_.width);
}

}  // namespace companions
