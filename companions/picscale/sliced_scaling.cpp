#include "companions/picscale/sliced_scaling.h"

#include <algorithm>
#include <cstring>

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

sliced_scaling::sliced_scaling(filter_kind filter, picture_scaler::size from, picture_scaler::size to,
                               int channels, std::size_t slices)
    : channels_(channels),
      to_(to),
      row_bytes_(std::size_t{from.width} * static_cast<std::size_t>(channels)),
      out_row_bytes_(std::size_t{to.width} * static_cast<std::size_t>(channels)),
      block_rows_(std::max<std::size_t>(
          1, std::min(block_bytes / row_bytes_,
                      std::max(least_out_ring_rows, out_ring_bytes / out_row_bytes_) * from.height /
                          (2 * std::size_t{to.height})))),
      helpers_(slices, helper_stack_bytes, [this](std::size_t slice) { serve(slice); })
{
    // The slices are cut for the helpers that started, which wait until then.
    const std::size_t started = helpers_.started();
    if (started != 0) {
        horizontal_ = split_weights(make_axis_weights(filter, from.width, to.width), from.width);
        for (std::size_t s = 0; s < started; ++s) {
            const auto first = static_cast<std::uint32_t>(std::size_t{to.width} * s / started);
            const auto end = static_cast<std::uint32_t>(std::size_t{to.width} * (s + 1) / started);
            columns_.push_back({first, end - first});
            scalers_.push_back(
                std::make_unique<picture_scaler>(filter, from, to, channels, horizontal_, columns_.back()));
        }
        blocks_.resize(block_slots);
        for (block_slot& block : blocks_) block.rows.resize(block_rows_ * row_bytes_);
        const std::size_t ring_rows = std::max(least_out_ring_rows, out_ring_bytes / out_row_bytes_);
        
        out_rows_.resize(ring_rows * out_row_bytes_);
        out_made_.resize(ring_rows, 0);
    }
    {
        const std::lock_guard lock(mutex_);
        slices_ = started;
        ready_ = true;
    }
    block_given_.notify_all();
}

sliced_scaling::~sliced_scaling()
{
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
        // A helper waiting for room in the ring of output rows stops too.
        rows_written_ = to_.height;
    }
    block_given_.notify_all();
    ring_room_.notify_all();
    helpers_.join();
}

void sliced_scaling::write_made_rows(std::unique_lock<std::mutex>& lock, const row_sink& sink)
{
    const std::size_t ring_rows = out_made_.size();
    bool wrote = false;
    while (rows_written_ < to_.height && out_made_[rows_written_ % ring_rows] == slices_) {
        const std::size_t slot = rows_written_ % ring_rows;
        lock.unlock();
        sink(std::span(out_rows_).subspan(slot * out_row_bytes_, out_row_bytes_));
        lock.lock();
        out_made_[slot] = 0;
        ++rows_written_;
        wrote = true;
    }
    // Once for all the rows written, so that the helpers wake once.
    if (wrote) ring_room_.notify_all();
}

std::span<std::uint8_t> sliced_scaling::block_room(const row_sink& sink)
{
    std::unique_lock lock(mutex_);
    block_slot& block = blocks_[blocks_given_ % blocks_.size()];
    for (;;) {
        write_made_rows(lock, sink);
        if (blocks_given_ < blocks_.size() || block.done == slices_) break;
        main_wakes_.wait(lock);
    }
    return std::span(block.rows);
}

void sliced_scaling::hand_on(std::size_t rows)
{
    {
        const std::lock_guard lock(mutex_);
        block_slot& block = blocks_[blocks_given_ % blocks_.size()];
        block.count = rows;
        block.done = 0;
        ++blocks_given_;
    }
    block_given_.notify_all();
}

void sliced_scaling::finish(const row_sink& sink)
{
    std::unique_lock lock(mutex_);
    ended_ = true;
    block_given_.notify_all();
    // Done once every slice has taken every block given and the rows are out.
    for (;;) {
        write_made_rows(lock, sink);
        bool taken = true;
        for (std::size_t b = blocks_given_ >= blocks_.size() ? blocks_given_ - blocks_.size() : 0;
             b < blocks_given_; ++b)
            taken = taken && blocks_[b % blocks_.size()].done == slices_;
        const std::size_t ring_rows = out_made_.size();
        if (taken && (rows_written_ == to_.height || out_made_[rows_written_ % ring_rows] != slices_)) break;
        main_wakes_.wait(lock);
    }
}

void sliced_scaling::serve(std::size_t slice)
{
    std::unique_lock lock(mutex_);
    block_given_.wait(lock, [&] { return ready_; });
    picture_scaler& scaler = *scalers_[slice];
    const picture_scaler::columns columns = columns_[slice];
    const std::size_t ring_rows = out_made_.size();
    const std::size_t piece_bytes = std::size_t{columns.count} * static_cast<std::size_t>(channels_);
    const std::size_t piece_offset = std::size_t{columns.first} * static_cast<std::size_t>(channels_);
    std::uint32_t made = 0;
    const row_sink to_ring = [&](std::span<const std::uint8_t> piece) {
        std::unique_lock ring_lock(mutex_);
        ring_room_.wait(ring_lock, [&] { return made < rows_written_ + ring_rows; });
        if (ended_ && rows_written_ >= to_.height) return;
        const std::size_t slot = made % ring_rows;
        ring_lock.unlock();
        std::memcpy(out_rows_.data() + slot * out_row_bytes_ + piece_offset, piece.data(), piece_bytes);
        ring_lock.lock();
        ++made;
        if (++out_made_[slot] == slices_ && made - 1 == rows_written_) main_wakes_.notify_one();
    };
    for (std::size_t b = 0;; ++b) {
        block_given_.wait(lock, [&] { return b < blocks_given_ || ended_; });
        if (b >= blocks_given_) return;
        block_slot& block = blocks_[b % blocks_.size()];
        const std::size_t rows = block.count;
        lock.unlock();
        for (std::size_t r = 0; r < rows; ++r)
            scaler.take_row(std::span(block.rows).subspan(r * row_bytes_, row_bytes_), to_ring);
        lock.lock();
        if (++block.done == slices_) main_wakes_.notify_one();
    }
}

}  // namespace companions
