#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "companions/picscale/resample_kernel.h"
#include "companions/picscale/resample_weights.h"

namespace companions {

// The most taps of one output row in the vertical pass, and the most output
// rows that one source row adds into: what a scaler of either order holds.
struct vertical_extent {
    std::uint32_t widest = 0;
    std::size_t most_open = 1;
};
vertical_extent measure_vertical(filter_kind filter, std::uint32_t from, std::uint32_t to);

// Scales a picture that arrives a row at a time, holding only the rows that
// the vertical filter needs: when enlarging or nearly keeping the height, the
// horizontal sums of the last few source rows; when shrinking, the output rows
// that the source rows seen so far add into. The vertical taps are made as
// output rows open, so memory follows the widths, not the heights.
//
// A scaler makes the output columns of its slice, so that threads can share a
// picture's rows: a slice's bytes are those of the same columns scaled whole.
class picture_scaler {
   public:
    using row_sink = std::function<void(std::span<const std::uint8_t>)>;

    struct size {
        std::uint32_t width;
        std::uint32_t height;
    };
    struct columns {
        std::uint32_t first;
        std::uint32_t count;
    };
    // channels is 3 for a colour picture, 1 for a mask picture; `horizontal` is
    // the whole width's weights, split_weights of make_axis_weights, which the
    // scaler reads and does not keep a copy of.
    picture_scaler(filter_kind filter, size from, size to, int channels, const split_axis& horizontal,
                   columns slice);
    // The same, with the vertical pass's extent already measured.
    picture_scaler(filter_kind filter, size from, size to, int channels, const split_axis& horizontal,
                   columns slice, const vertical_extent& extent);

    // The next source row, whole; each output row it completes goes to `sink`,
    // in order, as the slice's columns. Allocates nothing.
    void take_row(std::span<const std::uint8_t> row, const row_sink& sink);

    // Starts over on output rows [first, end) alone, whose source rows come
    // next from band_source() on: threads can each scale a band of rows.
    void start_band(std::uint32_t first, std::uint32_t end);
    std::uint32_t band_source() const { return next_source_; }
    bool band_done() const { return next_output_ == end_output_; }

    // The bytes it holds past its own size.
    std::size_t held_bytes() const;

   private:
    std::span<std::int64_t> ring_row(std::size_t index);
    // Output row j's vertical taps; j from next_output_ to one past the open rows.
    const pixel_taps& taps_of(std::uint32_t j);
    void gather(std::uint32_t source_row, const row_sink& sink);
    void accumulate(std::uint32_t source_row, const row_sink& sink);

    int channels_;
    filter_kind filter_;
    size from_;
    size to_;
    const split_axis& horizontal_;
    columns slice_;
    bool gathering_ = false;
    std::size_t out_samples_;
    std::uint32_t next_source_ = 0;
    std::uint32_t next_output_ = 0;
    std::uint32_t end_output_;
    // Ring of row_count_ rows of out_samples_ sums: horizontal sums of source
    // rows when gathering, output rows being summed when shrinking.
    std::size_t row_count_ = 0;
    // Left unset: each row is written before it is read, so its pages are
    // touched first by the thread that scales, not the one that made it.
    std::unique_ptr<std::int64_t[]> rows_;
    // Ring of the vertical taps of output rows next_output_ to made_taps_ - 1.
    std::vector<pixel_taps> open_taps_;
    std::uint32_t made_taps_ = 0;
    std::vector<std::int64_t> horizontal_row_;
    std::vector<std::uint8_t> out_row_;
};

}  // namespace companions
