#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "companions/picscale/picture_scaler.h"
#include "pic/threads.h"

namespace companions {

// A picture scaled on helper threads, each making a slice of the output's
// columns from every source row: the main thread reads blocks of source rows
// into a few slots and writes each output row once every slice has made its
// part. The horizontal weights, and so each column's bytes, are those of the
// whole width, so any number of slices gives the same rows. Memory stays fixed:
// the slices' rows add up to what one scaler of the whole width holds, plus
// the block slots and a ring of output rows.
class sliced_scaling {
   public:
    using row_sink = picture_scaler::row_sink;

    // `slices` helpers asked; fewer where the system cannot start them all.
    sliced_scaling(filter_kind filter, picture_scaler::size from, picture_scaler::size to, int channels,
                   std::size_t slices);
    ~sliced_scaling();
    sliced_scaling(const sliced_scaling&) = delete;
    sliced_scaling& operator=(const sliced_scaling&) = delete;

    // Whether any helper started: with none, the caller scales on its own.
    bool running() const { return helpers_.started() != 0; }

    // Room for the next block of whole source rows, at most block_rows() of
    // them; the output rows made meanwhile go to `sink`.
    std::span<std::uint8_t> block_room(const row_sink& sink);
    std::size_t block_rows() const { return block_rows_; }
    // The rows read into that room, which the slices then take.
    void hand_on(std::size_t rows);
    // No rows follow: every output row the rows handed on complete goes to
    // `sink`.
    void finish(const row_sink& sink);

    // How many slices a picture this wide gets of `threads` asked: each one
    // some columns wide, and no more than their memory allows.
    static std::size_t slices_for(filter_kind filter, picture_scaler::size from, picture_scaler::size to,
                                  int channels, unsigned threads);

   private:
    struct block_slot {
        std::vector<std::uint8_t> rows;
        std::size_t count = 0;
        std::size_t done = 0;  // slices that have taken it
    };

    void serve(std::size_t slice);
    // With the lock held: write the output rows every slice has made.
    void write_made_rows(std::unique_lock<std::mutex>& lock, const row_sink& sink);

    int channels_;
    picture_scaler::size to_;
    std::size_t row_bytes_;
    std::size_t out_row_bytes_;
    std::size_t block_rows_;
    split_axis horizontal_;
    std::vector<picture_scaler::columns> columns_;
    std::vector<std::unique_ptr<picture_scaler>> scalers_;
    std::vector<block_slot> blocks_;
    std::vector<std::uint8_t> out_rows_;
    std::vector<std::size_t> out_made_;  // slices that have made each ring row
    std::mutex mutex_;
    // Each waiter on a condition of its own, woken only when it may go on: a
    // helper for a block or ring room, the main thread for a slot or a row.
    std::condition_variable block_given_;
    std::condition_variable ring_room_;
    std::condition_variable main_wakes_;
    std::size_t blocks_given_ = 0;
    bool ended_ = false;
    std::uint32_t rows_written_ = 0;
    std::size_t slices_ = 0;
    bool ready_ = false;  // the slices are made, one for each helper started
    // Last, so that everything the helpers use is there before they start.
    pic::helper_threads helpers_;
};

}  // namespace companions
