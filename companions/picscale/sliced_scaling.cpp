#include "companions/picscale/sliced_scaling.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace companions {

namespace {

// A helper runs the kernels on rows it is handed; its own frames are small.
constexpr std::size_t helper_stack_bytes = std::size_t{256} << 10;
// Source rows come in blocks of about this many bytes, in this many slots: one
// being read while the slices take the others. A block is a few hundred
// microseconds of work for each slice, so that they wait on each other
// seldom.
constexpr std::size_t block_bytes = std::size_t{1} << 19;
constexpr std::size_t block_slots = 3;
// The ring of output rows: slices run ahead of each other by up to its length,
// and a block makes at most half of it.
constexpr std::size_t out_ring_bytes = std::size_t{1} << 19;
constexpr std::size_t least_out_ring_rows = 4;
// A slice is at least this many output columns wide; each one's vertical taps
// (which every slice makes for itself) may take at most this much.
constexpr std::uint32_t least_slice_columns = 16;
constexpr std::size_t most_taps_bytes = std::size_t{16} << 20;

}  // namespace

std::size_t sliced_scaling::slices_for(filter_kind filter, picture_scaler::size from, picture_scaler::size to,
                                       int, unsigned threads)
{
    std::size_t slices = std::min<std::size_t>(threads, std::max<std::uint32_t>(1, to.width / least_slice_columns));
    if (slices <= 1) return 1;
    // The taps of the open output rows: a row's taps when shrinking by a great
    // deal are many, and every slice holds them.
    const vertical_extent extent = measure_vertical(filter, from.height, to.height);
    const std::size_t taps_bytes = (extent.most_open + 1) * std::size_t{extent.widest} * 12;
    return std::max<std::size_t>(1, std::min(slices, most_taps_bytes / std::max<std::size_t>(taps_bytes, 1)));
}

bool sliced_scaling::make_slices(std::size_t count)
{
    columns_.clear();
    scalers_.clear();
    progress_.reset();
    slices_ = 0;
    if (count == 0) return true;
    try {
        for (std::size_t s = 0; s < count; ++s) {
            const auto first = static_cast<std::uint32_t>(std::size_t{to_.width} * s / count);
            const auto end = static_cast<std::uint32_t>(std::size_t{to_.width} * (s + 1) / count);
            columns_.push_back({first, end - first});
            scalers_.push_back(
                std::make_unique<picture_scaler>(filter_, from_, to_, channels_, horizontal_, columns_.back()));
        }
        progress_ = std::make_unique<slice_progress[]>(count);
    } catch (const std::bad_alloc&) {
        columns_.clear();
        scalers_.clear();
        return false;
    }
    slices_ = count;
    return true;
}

sliced_scaling::sliced_scaling(filter_kind filter, picture_scaler::size from, picture_scaler::size to,
                               int channels, std::size_t slices)
    : filter_(filter),
      from_(from),
      to_(to),
      channels_(channels),
      row_bytes_(std::size_t{from.width} * static_cast<std::size_t>(channels)),
      out_row_bytes_(std::size_t{to.width} * static_cast<std::size_t>(channels)),
      ring_rows_(std::max(least_out_ring_rows, out_ring_bytes / out_row_bytes_)),
      block_rows_(std::max<std::size_t>(
          1, std::min(block_bytes / row_bytes_, ring_rows_ * from.height / (2 * std::size_t{to.height})))),
      helpers_()
{
    // What the slices hold is made before any helper starts, for half as many
    // where memory is short; then for the helpers that started, fewer where the
    // system could not start them all. Without two slices the caller scales on
    // its own.
    try {
        horizontal_ = split_weights(make_axis_weights(filter, from.width, to.width), from.width);
        blocks_.assign(block_slots, std::vector<std::uint8_t>(block_rows_ * row_bytes_));
        block_counts_.assign(block_slots, 0);
        out_rows_.resize(ring_rows_ * out_row_bytes_);
    } catch (const std::bad_alloc&) {
        return;
    }
    while (slices > 1 && !make_slices(slices)) slices /= 2;
    if (slices_ < 2) return;
    helpers_.start(slices_, helper_stack_bytes, [this](std::size_t slice) { serve(slice); });
    if (helpers_.started() < slices_ && !make_slices(helpers_.started() >= 2 ? helpers_.started() : 0))
        make_slices(0);
    if (slices_ < 2) make_slices(0);
    ready_.store(true, std::memory_order_seq_cst);
    block_wake_.wake();
}

sliced_scaling::~sliced_scaling()
{
    given_.fetch_or(ended_bit);
    block_wake_.wake();
    // A helper waiting for room in the ring of output rows stops too.
    written_.store(to_.height);
    ring_wake_.wake();
    helpers_.join();
}

std::uint32_t sliced_scaling::rows_made() const
{
    std::uint32_t made = to_.height;
    for (std::size_t s = 0; s < slices_; ++s)
        made = std::min(made, progress_[s].rows.load(std::memory_order_acquire));
    return made;
}

void sliced_scaling::write_made_rows(const row_sink& sink)
{
    const std::uint32_t made = rows_made();
    std::uint32_t written = written_.load(std::memory_order_relaxed);
    if (made == written) return;
    for (; written < made; ++written)
        sink(std::span(out_rows_).subspan(written % ring_rows_ * out_row_bytes_, out_row_bytes_));
    written_.store(written);
    ring_wake_.wake();
}

bool sliced_scaling::slot_free() const
{
    const std::size_t given = given_.load(std::memory_order_relaxed) & ~ended_bit;
    if (given < blocks_.size()) return true;
    for (std::size_t s = 0; s < slices_; ++s) {
        if (progress_[s].blocks.load(std::memory_order_acquire) <= given - blocks_.size()) return false;
    }
    return true;
}

bool sliced_scaling::all_taken() const
{
    const std::size_t given = given_.load(std::memory_order_relaxed) & ~ended_bit;
    for (std::size_t s = 0; s < slices_; ++s) {
        if (progress_[s].blocks.load(std::memory_order_acquire) < given) return false;
    }
    return true;
}

std::span<std::uint8_t> sliced_scaling::block_room(const row_sink& sink)
{
    for (;;) {
        write_made_rows(sink);
        if (slot_free()) break;
        main_wake_.wait_until([&] { return slot_free() || rows_made() != written_.load(); });
    }
    const std::size_t given = given_.load(std::memory_order_relaxed) & ~ended_bit;
    return std::span(blocks_[given % blocks_.size()]);
}

void sliced_scaling::hand_on(std::size_t rows)
{
    const std::size_t given = given_.load(std::memory_order_relaxed);
    block_counts_[given % blocks_.size()] = rows;
    given_.store(given + 1);
    block_wake_.wake();
}

void sliced_scaling::finish(const row_sink& sink)
{
    given_.fetch_or(ended_bit);
    block_wake_.wake();
    // Done once every slice has taken every block given and the rows are out.
    for (;;) {
        write_made_rows(sink);
        if (all_taken() && rows_made() == written_.load()) break;
        main_wake_.wait_until([&] { return all_taken() || rows_made() != written_.load(); });
    }
}

void sliced_scaling::serve(std::size_t slice)
{
    block_wake_.wait_until([&] { return ready_.load(); });
    if (slice >= slices_) return;
    picture_scaler& scaler = *scalers_[slice];
    slice_progress& progress = progress_[slice];
    const picture_scaler::columns columns = columns_[slice];
    const std::size_t piece_bytes = std::size_t{columns.count} * static_cast<std::size_t>(channels_);
    const std::size_t piece_offset = std::size_t{columns.first} * static_cast<std::size_t>(channels_);
    const auto step = [this] { main_wake_.wake(); };
    std::uint32_t made = 0;
    const row_sink to_ring = [&](std::span<const std::uint8_t> piece) {
        ring_wake_.wait_until([&] { return made < written_.load() + ring_rows_; });
        std::memcpy(out_rows_.data() + made % ring_rows_ * out_row_bytes_ + piece_offset, piece.data(),
                    piece_bytes);
        progress.rows.store(++made);
        step();
    };
    for (std::size_t b = 0;; ++b) {
        block_wake_.wait_until([&] { return given_.load() > b; });
        if ((given_.load() & ~ended_bit) <= b) return;
        const std::vector<std::uint8_t>& block = blocks_[b % blocks_.size()];
        const std::size_t rows = block_counts_[b % blocks_.size()];
        for (std::size_t r = 0; r < rows; ++r)
            scaler.take_row(std::span(block).subspan(r * row_bytes_, row_bytes_), to_ring);
        progress.blocks.store(b + 1);
        step();
    }
}

}  // namespace companions
