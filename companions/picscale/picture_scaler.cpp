#include "companions/picscale/picture_scaler.h"

#include <algorithm>
#include <deque>

namespace companions {

namespace {

// Gathering reads each output row's source rows once and writes bytes, where
// adding up reads and writes the sums once a tap: it is taken whenever the
// rows it holds are few.
constexpr std::uint32_t gathered_when_shrinking = 8;

}  // namespace

// One pass over the output rows' extents, no weights made. The first and last
// source rows of output rows only grow, so the rows that a source row adds
// into are a run; the longest run starts at some row's first source row.
vertical_extent measure_vertical(filter_kind filter, std::uint32_t from, std::uint32_t to)
{
    vertical_extent extent;
    std::deque<std::uint32_t> open_lasts;
    for (std::uint32_t i = 0; i < to; ++i) {
        const pixel_extent taps = extent_of_pixel(filter, from, to, i);
        extent.widest = std::max(extent.widest, taps.count);
        while (!open_lasts.empty() && open_lasts.front() < taps.first) open_lasts.pop_front();
        open_lasts.push_back(taps.first + taps.count - 1);
        extent.most_open = std::max(extent.most_open, open_lasts.size());
    }
    return extent;
}

picture_scaler::picture_scaler(filter_kind filter, size from, size to, int channels,
                               const split_axis& horizontal, columns slice)
    : picture_scaler(filter, from, to, channels, horizontal, slice, measure_vertical(filter, from.height, to.height))
{
}

picture_scaler::picture_scaler(filter_kind filter, size from, size to, int channels,
                               const split_axis& horizontal, columns slice, const vertical_extent& extent)
    : channels_(channels),
      filter_(filter),
      from_(from),
      to_(to),
      horizontal_(horizontal),
      slice_(slice),
      out_samples_(std::size_t{slice.count} * static_cast<std::size_t>(channels)),
      end_output_(to.height),
      out_row_(out_samples_)
{
    gathering_ = (to.height >= from.height || extent.widest <= gathered_when_shrinking) &&
                 extent.widest <= most_gathered_rows;
    row_count_ = gathering_ ? extent.widest : extent.most_open;
    rows_ = std::make_unique_for_overwrite<std::int64_t[]>(row_count_ * out_samples_);
    horizontal_row_.resize(gathering_ ? 0 : out_samples_);
    open_taps_.resize(gathering_ ? 1 : row_count_ + 1);
    // Room for the widest row's taps, so that no row allocates.
    for (pixel_taps& taps : open_taps_) {
        taps.weights.reserve(extent.widest);
        taps.folded.reserve(extent.widest);
    }
}

std::size_t picture_scaler::held_bytes() const
{
    std::size_t taps = 0;
    for (const pixel_taps& open : open_taps_)
        taps += open.weights.capacity() * sizeof(std::int32_t) + open.folded.capacity() * sizeof(double);
    return (row_count_ * out_samples_ + horizontal_row_.size()) * sizeof(std::int64_t) + out_row_.size() + taps;
}

void picture_scaler::take_row(std::span<const std::uint8_t> row, const row_sink& sink)
{
    const std::uint32_t y = next_source_++;
    if (gathering_) {
        horizontal_sums(horizontal_, slice_.first, channels_, row, ring_row(y));
        gather(y, sink);
    } else if (next_output_ < end_output_ && taps_of(next_output_).first <= y) {
        // A source row that no output row reads (nearest, shrinking) is passed over.
        horizontal_sums(horizontal_, slice_.first, channels_, row, horizontal_row_);
        accumulate(y, sink);
    }
}

void picture_scaler::start_band(std::uint32_t first, std::uint32_t end)
{
    next_output_ = first;
    end_output_ = end;
    made_taps_ = first;
    next_source_ = taps_of(first).first;
}

std::span<std::int64_t> picture_scaler::ring_row(std::size_t index)
{
    return {rows_.get() + index % row_count_ * out_samples_, out_samples_};
}

const pixel_taps& picture_scaler::taps_of(std::uint32_t j)
{
    for (; made_taps_ <= j; ++made_taps_)
        make_pixel_taps(filter_, from_.height, to_.height, made_taps_,
                        open_taps_[made_taps_ % open_taps_.size()]);
    return open_taps_[j % open_taps_.size()];
}

void picture_scaler::gather(std::uint32_t source_row, const row_sink& sink)
{
    while (next_output_ < end_output_ && taps_of(next_output_).last() <= source_row) {
        const pixel_taps& taps = taps_of(next_output_);
        const std::int64_t* rows[most_gathered_rows];
        for (std::size_t k = 0; k < taps.weights.size(); ++k) rows[k] = ring_row(taps.first + k).data();
        vertical_bytes(std::span<const std::int64_t* const>(rows, taps.weights.size()),
                       std::span<const std::int32_t>(taps.weights), std::span<std::uint8_t>(out_row_));
        sink(out_row_);
        ++next_output_;
    }
}

void picture_scaler::accumulate(std::uint32_t source_row, const row_sink& sink)
{
    for (std::uint32_t j = next_output_; j < end_output_ && taps_of(j).first <= source_row; ++j) {
        const pixel_taps& taps = taps_of(j);
        const std::span<std::int64_t> sums = ring_row(j);
        const std::uint32_t tap = source_row - taps.first;
        if (tap == 0) std::fill(sums.begin(), sums.end(), 0);
        vertical_add(sums, horizontal_row_, taps.weights[tap]);
    }
    while (next_output_ < end_output_ && taps_of(next_output_).last() <= source_row) {
        round_to_bytes(ring_row(next_output_), out_row_);
        sink(out_row_);
        ++next_output_;
    }
}

}  // namespace companions
