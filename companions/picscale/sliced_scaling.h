#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <functional>
#include <memory>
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

    // Whether the slices run on helpers: with fewer than two, the caller
    // scales on its own.
    bool running() const { return slices_ >= 2; }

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
    // Where threads sleep until a condition on the atomics below holds: a wake
    // costs nothing while nobody sleeps there. (The standard library's wait on
    // an atomic lost wake-ups on one target.)
    class wake_point {
       public:
        template <typename Ready>
        void wait_until(const Ready& ready)
        {
            if (ready()) return;
            std::unique_lock lock(mutex_);
            sleepers_.fetch_add(1);
            while (!ready()) condition_.wait(lock);
            sleepers_.fetch_sub(1);
        }
        // After the condition's atomics changed.
        void wake()
        {
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (sleepers_.load() == 0) return;
            { const std::lock_guard lock(mutex_); }
            condition_.notify_all();
        }

       private:
        std::mutex mutex_;
        std::condition_variable condition_;
        std::atomic<int> sleepers_{0};
    };

    // What a slice has done, told to the main thread.
    struct slice_progress {
        std::atomic<std::uint32_t> rows{0};    // output rows it has put in the ring
        std::atomic<std::size_t> blocks{0};  // blocks it has taken
    };

    // Makes `count` slices in place of those there are; false, with none,
    // where memory is short.
    bool make_slices(std::size_t count);
    void serve(std::size_t slice);
    // The output rows every slice has made go to `sink`, and their ring rows
    // are free again.
    void write_made_rows(const row_sink& sink);
    bool slot_free() const;
    bool all_taken() const;
    std::uint32_t rows_made() const;

    filter_kind filter_;
    picture_scaler::size from_;
    picture_scaler::size to_;
    int channels_;
    std::size_t row_bytes_;
    std::size_t out_row_bytes_;
    std::size_t ring_rows_;
    std::size_t block_rows_;
    split_axis horizontal_;
    std::vector<picture_scaler::columns> columns_;
    std::vector<std::unique_ptr<picture_scaler>> scalers_;
    std::vector<std::vector<std::uint8_t>> blocks_;
    std::vector<std::size_t> block_counts_;
    std::vector<std::uint8_t> out_rows_;
    std::unique_ptr<slice_progress[]> progress_;
    std::size_t slices_ = 0;
    // Told between the threads by atomics, waited for at wake points: the
    // blocks given, with ended_bit once none follow (helpers wait at
    // block_wake_); the rows written (ring_wake_); any slice's progress (the
    // main thread waits at main_wake_).
    static constexpr std::size_t ended_bit = std::size_t{1} << (sizeof(std::size_t) * 8 - 1);
    std::atomic<std::size_t> given_{0};
    std::atomic<std::uint32_t> written_{0};
    std::atomic<bool> ready_{false};
    wake_point block_wake_;
    wake_point ring_wake_;
    wake_point main_wake_;  // the slices are made, one for each helper started
    // Last, so that everything the helpers use is there before they start.
    pic::helper_threads helpers_;
};

}  // namespace companions
