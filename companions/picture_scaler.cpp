/*
 * Scales a picture fed one source row at a time, horizontal pass first, and hands finished output
 * rows to a sink in order. There are two ways down the columns, chosen once in the constructor.
 * When enlarging, rows_ is a ring of source rows' horizontal sums, and gather reads several of
 * them for each output row. Otherwise rows_ is a ring of open output rows, and accumulate adds
 * each source row into those that read it. Both rely on next_source_ and next_output_ only moving
 * forward, so rows must come from the top without gaps.
 */
#include "companions/picture_scaler.h"

#include <algorithm>

#include "companions/resample_kernel.h"

namespace companions {

namespace {

// The last source row or column that entry i reads, inclusive: first 3 and count 4 give 6. A count
// of 0 would give the one before first.
std::uint32_t last_of(const axis_weights& axis, std::size_t i)
{
    return axis.first[i] + axis.count[i] - 1;
}

// The most output rows that any one source row adds into, when shrinking: the
// first and last source rows of output rows only grow, so they are a run.
std::size_t most_open_rows(const axis_weights& vertical, std::uint32_t source_rows)
{
    std::size_t most = 1;
    std::size_t lowest = 0;   // the first output row that ends at or after y
    std::size_t highest = 0;  // one past the last that starts at or before y
    for (std::uint32_t y = 0; y < source_rows; ++y) {
        while (lowest < vertical.size() && last_of(vertical, lowest) < y) ++lowest;
        while (highest < vertical.size() && vertical.first[highest] <= y) ++highest;
        // Output rows from lowest up to but not including highest are open at y. The two are equal
        // where no output row reads y, and the starting value of 1 keeps the ring from having no
        // rows, which would make the modulo in ring_row divide by zero.
        if (highest > lowest) most = std::max(most, highest - lowest);
    }
    return most;
}

}  // namespace

picture_scaler::picture_scaler(filter_kind filter, size from, size to, int channels)
    : channels_(channels),
      horizontal_(make_axis_weights(filter, from.width, to.width)),
      vertical_(make_axis_weights(filter, from.height, to.height)),
      enlarging_(to.height >= from.height && vertical_.widest <= most_gathered_rows),
      out_samples_(std::size_t{to.width} * static_cast<std::size_t>(channels)),
      horizontal_row_(enlarging_ ? 0 : out_samples_),
      out_row_(out_samples_)
{
    // The ring's meaning changes with the mode: the source rows one output row can reach when
    // enlarging, the output rows open at once otherwise. An equal height counts as enlarging, and
    // a filter reaching past most_gathered_rows takes the accumulating way even when the height
    // grows.
    row_count_ = enlarging_ ? vertical_.widest : most_open_rows(vertical_, from.height);
    rows_.resize(row_count_ * out_samples_);
}

void picture_scaler::take_row(std::span<const std::uint8_t> row, const row_sink& sink)
{
    const std::uint32_t y = next_source_++;
    if (enlarging_) {
        // The sums go into the ring before gather runs, since this row may be the last tap of the
        // output rows it completes.
        horizontal_sums(horizontal_, channels_, row, ring_row(y));
        gather(y, sink);
    } else if (next_output_ < vertical_.size() && vertical_.first[next_output_] <= y) {
        // A source row that no output row reads (nearest, shrinking) is passed over.
        horizontal_sums(horizontal_, channels_, row, horizontal_row_);
        accumulate(y, sink);
    }
}

std::span<std::int64_t> picture_scaler::ring_row(std::size_t index)
{
    return std::span(rows_).subspan(index % row_count_ * out_samples_, out_samples_);
}

void picture_scaler::gather(std::uint32_t source_row, const row_sink& sink)
{
    // Earlier calls sent the output rows that ended sooner, so one sent here ends at source_row
    // and its taps are still in the ring. With 4 slots and source row 9, rows 6 to 9 are there,
    // and no output row ending at 9 starts before 6.
    while (next_output_ < vertical_.size() && last_of(vertical_, next_output_) <= source_row) {
        const std::uint32_t first = vertical_.first[next_output_];
        const std::uint32_t taps = vertical_.count[next_output_];
        // The fixed array is long enough because the constructor allows this mode only when the
        // widest row has at most most_gathered_rows taps.
        const std::int64_t* rows[most_gathered_rows];
        for (std::uint32_t k = 0; k < taps; ++k) rows[k] = ring_row(first + k).data();
        vertical_bytes(
            std::span<const std::int64_t* const>(rows, taps),
            std::span<const std::int32_t>(vertical_.weights.data() + vertical_.offset[next_output_], taps),
            std::span<std::uint8_t>(out_row_));
        sink(out_row_);
        ++next_output_;
    }
}

void picture_scaler::accumulate(std::uint32_t source_row, const row_sink& sink)
{
    // First rows never decrease, so the loop can stop at the first output row that starts later.
    // Rows already finished lie before next_output_, which keeps tap below the row's count.
    for (std::size_t j = next_output_; j < vertical_.size() && vertical_.first[j] <= source_row; ++j) {
        const std::span<std::int64_t> sums = ring_row(j);
        const std::uint32_t tap = source_row - vertical_.first[j];
        if (tap == 0) std::fill(sums.begin(), sums.end(), 0);
        vertical_add(sums, horizontal_row_, vertical_.weights[vertical_.offset[j] + tap]);
    }
    // Rounding waits until the last tap is in, as the slot holds partial sums until then. Its slot
    // may be taken by a later output row from the next source row on.
    while (next_output_ < vertical_.size() && last_of(vertical_, next_output_) <= source_row) {
        round_to_bytes(ring_row(next_output_), out_row_);
        sink(out_row_);
        ++next_output_;
    }
}

}  // namespace companions
