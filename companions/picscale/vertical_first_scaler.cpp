/*
 * Scales by adding source rows down the columns first, at the source width, and runs the
 * horizontal pass once on each finished output row. take_row must get the source rows in order
 * from the top, as it numbers them itself; it adds a row into the open output rows that read it,
 * then sends off those it completes. Sums and vertical taps sit in rings indexed by output row
 * modulo their length, so memory follows the number of open rows and not the picture's height.
 */
#include "companions/picscale/vertical_first_scaler.h"

#include <algorithm>

#include "companions/picscale/resample_kernel.h"

namespace companions {

namespace {

// The sums of the vertical pass first are a source row wide for each open
// output row: past this, the other order is taken whatever it costs.
constexpr double most_open_sums_bytes = 8.0 * (1 << 20);

}  // namespace

bool vertical_pass_first(filter_kind filter, picture_scaler::size from, picture_scaler::size to)
{
    const double horizontal_taps = taps_a_pixel(filter, from.width, to.width);
    const double vertical_taps = taps_a_pixel(filter, from.height, to.height);
    const double out_pixels = static_cast<double>(to.width) * to.height;
    const double horizontal_first = static_cast<double>(from.height) * to.width * horizontal_taps + out_pixels * vertical_taps;
    const double vertical_first = static_cast<double>(to.height) * from.width * vertical_taps + out_pixels * horizontal_taps;
    const double open_rows = vertical_taps * to.height / from.height + 2.0;
    // The 8 is the size of a 64-bit sum; the 3 stands whatever the channel count, which is not
    // passed in. With 10 open rows, a source up to 34952 wide stays within the bound (34952 x 240
    // = 8388480 of 8388608 bytes).
    return 2.0 * vertical_first < horizontal_first && open_rows * from.width * 3 * 8 <= most_open_sums_bytes;
}

vertical_first_scaler::vertical_first_scaler(filter_kind filter, picture_scaler::size from,
                                             picture_scaler::size to, int channels)
    : channels_(channels),
      filter_(filter),
      from_(from),
      to_(to),
      horizontal_(make_axis_weights(filter, from.width, to.width)),
      source_samples_(std::size_t{from.width} * static_cast<std::size_t>(channels)),
      out_row_(std::size_t{to.width} * static_cast<std::size_t>(channels))
{
    const vertical_extent extent = measure_vertical(filter, from.height, to.height);
    row_count_ = extent.most_open;
    rows_.resize(row_count_ * source_samples_);
    // One slot more than the sums have: take_row also looks at the taps of the first row not yet
    // open, to see that it starts later, and that must not overwrite the taps of a row still open.
    open_taps_.resize(row_count_ + 1);
}

std::span<std::int64_t> vertical_first_scaler::open_row(std::uint32_t j)
{
    return std::span(rows_).subspan(j % row_count_ * source_samples_, source_samples_);
}

const pixel_taps& vertical_first_scaler::taps_of(std::uint32_t j)
{
    // Taps are made in rising order, once a row, so asking again for an open row costs nothing. A
    // row more than the ring's length behind the newest one made has lost its slot and must not be
    // asked for.
    for (; made_taps_ <= j; ++made_taps_)
        make_pixel_taps(filter_, from_.height, to_.height, made_taps_,
                        open_taps_[made_taps_ % open_taps_.size()]);
    return open_taps_[j % open_taps_.size()];
}

void vertical_first_scaler::take_row(std::span<const std::uint8_t> row, const row_sink& sink)
{
    const std::uint32_t y = next_source_++;
    for (std::uint32_t j = next_output_; j < to_.height && taps_of(j).first <= y; ++j) {
        const pixel_taps& taps = taps_of(j);
        const std::span<std::int64_t> sums = open_row(j);
        const std::uint32_t tap = y - taps.first;
        // The slot still holds the sums of an earlier output row, so a row's first tap clears it.
        // With first 4, source row 4 clears and source row 6 takes weight 2.
        if (tap == 0) std::fill(sums.begin(), sums.end(), 0);
        vertical_add_bytes(sums, row, taps.weights[tap]);
    }
    // A loop, since one source row can complete several output rows when the height grows.
    while (next_output_ < to_.height && taps_of(next_output_).last() <= y) {
        horizontal_bytes(horizontal_, channels_, open_row(next_output_), out_row_);
        sink(out_row_);
        ++next_output_;
    }
}

}  // namespace companions
