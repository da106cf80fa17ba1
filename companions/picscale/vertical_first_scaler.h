#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "companions/picscale/picture_scaler.h"
#include "companions/picscale/resample_weights.h"

namespace companions {

// Scales with the vertical pass first, for shapes where that order costs
// less: a tall, narrow picture made short and wide (1 x 65535 to 65535 x 1)
// would run the horizontal pass over every source row at the output's width.
// Each open output row adds up the source rows' bytes at the source width;
// when its last source row is in, the horizontal pass makes its bytes. The
// sums are the same exact integers in either order, and so are the bytes.
class vertical_first_scaler {
   public:
    using row_sink = picture_scaler::row_sink;

    vertical_first_scaler(filter_kind filter, picture_scaler::size from, picture_scaler::size to, int channels);

    void take_row(std::span<const std::uint8_t> row, const row_sink& sink);

   private:
    std::span<std::int64_t> open_row(std::uint32_t j);
    const pixel_taps& taps_of(std::uint32_t j);

    int channels_;
    filter_kind filter_;
    picture_scaler::size from_;
    picture_scaler::size to_;
    axis_weights horizontal_;
    std::size_t source_samples_;
    std::uint32_t next_source_ = 0;
    std::uint32_t next_output_ = 0;
    std::size_t row_count_ = 1;
    std::vector<std::int64_t> rows_;
    std::vector<pixel_taps> open_taps_;
    std::uint32_t made_taps_ = 0;
    std::vector<std::uint8_t> out_row_;
};

// The operations of each order, from the axes' lengths and the filter's reach
// alone, so that the order is the same on every run of a shape; true where the
// vertical pass first does under half the work.
bool vertical_pass_first(filter_kind filter, picture_scaler::size from, picture_scaler::size to);

}  // namespace companions
