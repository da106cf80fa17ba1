#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "companions/picscale/helper_crew.h"
#include "companions/picscale/output_row_ring.h"
#include "companions/picscale/picture_scaler.h"
#include "companions/picscale/resample_kernel.h"
#include "companions/picscale/wake_point.h"

namespace companions {

// A picture scaled on helper threads, the horizontal pass first, a few rows a
// task: the calling thread writes the output rows from a ring, in order, and
// reads the source rows into another (or, from a stored file, the helpers read
// each their own rows where they lie), while the helpers take tasks in one
// fixed order, each a run of source rows through the horizontal pass (into a
// ring of sums) or a run of output rows down the columns (into the output's
// ring). Each source row's sums are made once, by whichever helper takes its
// task, from the whole width's weights, and each output row adds up the same
// exact integers whatever thread made them: the picture is the same for any
// number of threads. A task waits only for tasks before it and for the
// calling thread, so the order cannot deadlock.
//
// Memory stays fixed: the rings hold a few rows for each helper beyond the
// vertical filter's reach, and the number of helpers is held to what fits a
// stated budget (threads_for).
class threaded_scaling {
   public:
    using row_sink = picture_scaler::row_sink;
    // Reads whole source rows into `room` (a whole number of rows); the rows
    // read, fewer where the source ends.
    using row_source = std::function<std::size_t(std::span<std::uint8_t> room)>;
    // Reads whole source rows from `first_row` on into `room`, from any helper
    // at once; the rows read, fewer where the source ends or fails.
    using rows_at = std::function<std::size_t(std::uint32_t first_row, std::span<std::uint8_t> room)>;
    enum class reading { in_order, where_they_lie };

    // `threads` helpers asked; fewer where the picture's work would not keep
    // them busy, where the rings would pass their budget, where memory is
    // short or the system cannot start them all. `horizontal` is the whole
    // width's weights, which the scaling reads and does not keep a copy of.
    threaded_scaling(filter_kind filter, picture_scaler::size from, picture_scaler::size to, int channels,
                     const split_axis& horizontal, unsigned threads, reading source);
    ~threaded_scaling();
    threaded_scaling(const threaded_scaling&) = delete;
    threaded_scaling& operator=(const threaded_scaling&) = delete;

    // Whether helpers run: with none, the caller scales on its own.
    bool running() const { return crew_.started() > 0; }

    // Streams the picture through: every output row goes to `sink`, in order.
    // Where the source ends early, the output rows its whole rows complete go
    // out and the helpers stop; returns the source rows read whole. The first
    // form is for reading::in_order, the second for where_they_lie.
    std::uint32_t run(const row_source& read, const row_sink& sink);
    std::uint32_t run_reading_at(const rows_at& read_at, const row_sink& sink);

   private:
    struct task {
        bool horizontal;
        std::uint32_t first;
        std::uint32_t end;
    };
    // The rings' lengths in rows for a number of helpers, and their bytes.
    void size_rings(unsigned helpers);
    std::size_t ring_bytes() const;
    std::size_t taps_bytes() const;
    // Makes the rings for `helpers`; false, with none, where memory is short.
    bool make_rings(unsigned helpers);

    bool claim(task& next);
    void serve(std::size_t helper);
    bool run_horizontal(const task& rows, std::vector<std::uint8_t>& source_rows);
    // Where a helper found the source short: the rows before `rows` are whole.
    bool run_vertical(const task& rows, std::vector<std::int64_t>& sums, std::vector<pixel_taps>& taps);
    // A task's output rows of many taps, added up into `sums` (its rows of
    // open_samples_ each) and rounded into the ring.
    void add_up(const task& rows, std::span<std::int64_t> sums, const std::vector<pixel_taps>& taps);
    // Waits for `ready`, or for the run to stop (false).
    template <typename Ready>
    bool wait_for(wake_point& point, const Ready& ready);

    // The last output row whose first source row is at most `source_row`
    // (one past none: -1 as 0), and the last source row output row j reads.
    std::int64_t last_output_from(std::uint32_t source_row) const;
    std::uint32_t last_source_of(std::uint32_t j) const;
    bool row_needed(std::uint32_t source_row) const;
    // The output rows whose every source row is among the first `rows`.
    std::uint32_t rows_complete(std::uint32_t rows) const;

    std::uint8_t* source_row(std::uint32_t y) { return source_ring_.get() + y % source_slots_ * row_bytes_; }
    std::int64_t* sum_row(std::uint32_t y) { return sum_ring_.get() + y % sum_slots_ * sum_samples_; }

    filter_kind filter_;
    picture_scaler::size from_;
    picture_scaler::size to_;
    int channels_;
    std::size_t row_bytes_;
    std::size_t sum_samples_;
    std::size_t out_row_bytes_;
    std::uint32_t horizontal_rows_ = 1;  // source rows a task
    std::uint32_t vertical_rows_ = 1;    // output rows a task
    std::size_t open_samples_ = 0;       // the columns of a task's rows added up at a time
    std::uint32_t lag_rows_ = 0;         // source rows listed ahead of the output rows reading them
    std::size_t source_slots_ = 0;
    std::size_t sum_slots_ = 0;
    std::size_t out_slots_ = 0;
    unsigned ring_helpers_ = 0;  // the helpers the rings are sized for
    const split_axis& horizontal_;
    std::vector<std::uint32_t> vertical_first_;  // each output row's first source row
    std::vector<std::uint32_t> vertical_count_;  // and how many it reads
    std::uint32_t vertical_widest_ = 0;
    // Left unset: every row is written before it is read, and the pages are
    // touched first by the threads that write them.
    std::unique_ptr<std::uint8_t[]> source_ring_;
    std::unique_ptr<std::int64_t[]> sum_ring_;
    output_row_ring out_;
    // One stamp a slot: the row it holds, plus one, once it is there (sums)
    // or once its source row has been taken (source rows).
    std::unique_ptr<std::atomic<std::uint32_t>[]> source_taken_;
    std::unique_ptr<std::atomic<std::uint32_t>[]> sums_made_;
    // Each helper's own rows: sums for output rows of many taps, the source
    // rows it reads where they lie, and its output rows' vertical taps.
    std::vector<std::vector<std::int64_t>> helper_sums_;
    std::vector<std::vector<std::uint8_t>> helper_rows_;
    std::vector<std::vector<pixel_taps>> helper_taps_;
    bool reads_where_they_lie_;
    const rows_at* read_at_ = nullptr;

    std::mutex claim_mutex_;
    std::uint32_t horizontal_listed_ = 0;
    std::uint32_t vertical_listed_ = 0;
    std::atomic<std::uint32_t> read_{0};
    // The source row whose taking frees the slot the calling thread waits for.
    static constexpr std::uint32_t no_row = ~std::uint32_t{0};
    std::atomic<std::uint32_t> awaited_row_{no_row};
    // Last, so that everything the helpers use is there before they start.
    helper_crew crew_;
};

}  // namespace companions
