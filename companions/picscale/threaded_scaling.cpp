#include "companions/picscale/threaded_scaling.h"

#include <algorithm>
#include <new>

#include "companions/picscale/ring_writer.h"
#include "companions/picscale/thread_budget.h"

namespace companions {

namespace {

// A task is at least this many multiply-adds where its rows allow (tens of
// microseconds), so that claiming it costs little beside its work, and at
// most this many rows.
constexpr double task_multiply_adds = 65536.0;
constexpr std::uint32_t most_task_rows = 64;
// An output task goes down the columns in blocks whose rows of sums take
// about this much, within a processor's own cache.
constexpr std::size_t block_sums_bytes = std::size_t{256} << 10;
// A task reads at least this much where its rows lie; the calling thread
// reads at most read_bytes a call.
constexpr std::size_t least_read_bytes = std::size_t{64} << 10;
constexpr std::size_t read_bytes = std::size_t{1} << 18;
// The source rows read ahead of the helpers: at least this much.
constexpr std::size_t read_ahead_bytes = std::size_t{2} << 20;

std::uint32_t task_rows(double multiply_adds_a_row)
{
    const double rows = task_multiply_adds / std::max(multiply_adds_a_row, 1.0);
    return static_cast<std::uint32_t>(std::clamp(rows, 1.0, static_cast<double>(most_task_rows)));
}

}  // namespace

threaded_scaling::threaded_scaling(filter_kind filter, picture_scaler::size from, picture_scaler::size to,
                                   int channels, const split_axis& horizontal, unsigned threads, reading source)
    : filter_(filter),
      from_(from),
      to_(to),
      channels_(channels),
      row_bytes_(std::size_t{from.width} * static_cast<std::size_t>(channels)),
      sum_samples_(std::size_t{to.width} * static_cast<std::size_t>(channels)),
      out_row_bytes_(sum_samples_),
      horizontal_(horizontal),
      reads_where_they_lie_(source == reading::where_they_lie),
      crew_(from.height)
{
    if (threads < 2) return;
    std::size_t vertical_weights = 0;
    try {
        // Only where each output row's taps start and how many: their weights
        // are made by the task that takes the row, so that what is held for
        // the height stays 8 bytes a row.
        vertical_first_.resize(to.height);
        vertical_count_.resize(to.height);
        for (std::uint32_t j = 0; j < to.height; ++j) {
            const pixel_extent extent = extent_of_pixel(filter, from.height, to.height, j);
            vertical_first_[j] = extent.first;
            vertical_count_[j] = extent.count;
            vertical_widest_ = std::max(vertical_widest_, extent.count);
            vertical_weights += extent.count;
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    // The taps a pixel takes across, as the kernels pad them to whole groups.
    const double horizontal_taps = static_cast<double>(horizontal.halves.size()) / 2.0 / to.width;
    const double vertical_taps = static_cast<double>(vertical_weights) / to.height;
    const double row_samples = static_cast<double>(sum_samples_);
    // A task's rows are read in one call where they lie: at least 64 KiB of
    // them where their sums take little room, so that the calls cost little
    // beside the bytes.
    const std::size_t rows_to_read = (least_read_bytes + row_bytes_ - 1) / row_bytes_;
    const std::size_t rows_of_sums = std::max<std::size_t>(1, least_read_bytes * 4 / (sum_samples_ * sizeof(std::int64_t)));
    horizontal_rows_ = std::max(task_rows(row_samples * horizontal_taps),
                                static_cast<std::uint32_t>(std::min<std::size_t>(
                                    {most_task_rows, rows_to_read, rows_of_sums})));
    // Output rows next to each other read mostly the same rows of sums, which
    // a task of several takes from its own cache: more of them when
    // enlarging, where each row of sums serves more output rows. Enough tasks
    // are left for the helpers to share evenly.
    const std::uint32_t sharing_rows = to.height > from.height ? 16 : 8;
    vertical_rows_ = std::max(task_rows(row_samples * vertical_taps),
                              std::min(sharing_rows, std::max(1u, to.height / (4 * threads))));
    // The rows a task adds up take about a block's bytes between them.
    open_samples_ = std::min(sum_samples_, std::max<std::size_t>(64, block_sums_bytes / (std::size_t{vertical_rows_} *
                                                                                       sizeof(std::int64_t))) /
                                               64 * 64);
    const double work = row_samples * (horizontal_taps * from.height + vertical_taps * to.height);
    const auto vertical_tasks = (to.height + vertical_rows_ - 1) / vertical_rows_;
    unsigned helpers = std::min<unsigned>(
        {threads, vertical_tasks, static_cast<unsigned>(std::min(work / helper_multiply_adds, 1024.0))});
    for (; helpers >= 2; --helpers) {
        size_rings(helpers);
        if (ring_bytes() <= std::min(most_helpers_bytes, std::max(most_shared_bytes, helpers * most_helper_bytes)))
            break;
    }
    // What the helpers hold is made before any starts, for half as many where
    // memory is short; then they are held to those the system started.
    while (helpers >= 2 && !make_rings(helpers)) helpers /= 2;
    if (helpers < 2) return;
    crew_.start(helpers, [this](std::size_t helper) { serve(helper); });
}

threaded_scaling::~threaded_scaling()
{
    crew_.stop();
}


void threaded_scaling::size_rings(unsigned helpers)
{
    // Source rows: those the helpers' tasks take, and as many again read
    // ahead. Sums: the vertical filter's reach, the rows listed ahead, the
    // rows of the helpers' tasks across twice over and of three tasks down
    // the columns, so that a task seldom waits for its slot (and, more than
    // the reach, the rows listed ahead and one task down, so that the slot a
    // task waits for is freed by tasks listed before it). Output rows: the
    // helpers' tasks four times over, written in runs.
    ring_helpers_ = helpers;
    const std::size_t spread = std::size_t{helpers} + 1;
    const std::size_t rows_a_output_row = (std::size_t{from_.height} + to_.height - 1) / to_.height;
    lag_rows_ = static_cast<std::uint32_t>(spread * horizontal_rows_);
    source_slots_ =
        reads_where_they_lie_ ? 0 : std::max(4 * spread * horizontal_rows_, read_ahead_bytes / row_bytes_);
    sum_slots_ = vertical_widest_ + lag_rows_ + 2 * spread * horizontal_rows_ +
                 3 * vertical_rows_ * rows_a_output_row;
    out_slots_ = 4 * spread * vertical_rows_;
}

std::size_t threaded_scaling::ring_bytes() const
{
    const std::size_t helpers = ring_helpers_;
    const std::size_t helper_sums = vertical_widest_ > most_gathered_rows ? helpers * vertical_rows_ : 0;
    const std::size_t helper_rows = reads_where_they_lie_ ? helpers * horizontal_rows_ : 0;
    return (source_slots_ + helper_rows) * row_bytes_ +
           (sum_slots_ * sum_samples_ + helper_sums * open_samples_) * sizeof(std::int64_t) +
           out_slots_ * out_row_bytes_ +
           taps_bytes();
}

std::size_t threaded_scaling::taps_bytes() const
{
    return std::size_t{ring_helpers_} * vertical_rows_ * vertical_widest_ * (sizeof(std::int32_t) + sizeof(double));
}

bool threaded_scaling::make_rings(unsigned helpers)
{
    size_rings(helpers);
    try {
        source_ring_.reset(new std::uint8_t[source_slots_ * row_bytes_]);
        sum_ring_.reset(new std::int64_t[sum_slots_ * sum_samples_]);
        source_taken_ = std::make_unique<std::atomic<std::uint32_t>[]>(source_slots_);
        sums_made_ = std::make_unique<std::atomic<std::uint32_t>[]>(sum_slots_);
        if (!out_.make(out_slots_, out_row_bytes_)) throw std::bad_alloc();
        helper_sums_.assign(helpers, std::vector<std::int64_t>(
                                         vertical_widest_ > most_gathered_rows ? vertical_rows_ * open_samples_ : 0));
        helper_rows_.assign(helpers,
                            std::vector<std::uint8_t>(reads_where_they_lie_ ? horizontal_rows_ * row_bytes_ : 0));
        helper_taps_.assign(helpers, std::vector<pixel_taps>(vertical_rows_));
        for (std::vector<pixel_taps>& rows : helper_taps_) {
            for (pixel_taps& taps : rows) {
                taps.weights.reserve(vertical_widest_);
                taps.folded.reserve(vertical_widest_);
            }
        }
    } catch (const std::bad_alloc&) {
        source_ring_.reset();
        sum_ring_.reset();
        helper_sums_ = {};
        helper_rows_ = {};
        helper_taps_ = {};
        return false;
    }
    return true;
}

std::int64_t threaded_scaling::last_output_from(std::uint32_t source_row) const
{
    const auto after = std::upper_bound(vertical_first_.begin(), vertical_first_.end(), source_row);
    return (after - vertical_first_.begin()) - 1;
}

std::uint32_t threaded_scaling::last_source_of(std::uint32_t j) const
{
    return vertical_first_[j] + vertical_count_[j] - 1;
}

bool threaded_scaling::row_needed(std::uint32_t source_row) const
{
    // The rows' last source rows only grow, so the last output row starting
    // at or before this row reaches furthest.
    const std::int64_t j = last_output_from(source_row);
    return j >= 0 && source_row <= last_source_of(static_cast<std::uint32_t>(j));
}

std::uint32_t threaded_scaling::rows_complete(std::uint32_t rows) const
{
    std::uint32_t j = 0;
    while (j < to_.height && last_source_of(j) < rows) ++j;
    return j;
}

template <typename Ready>
bool threaded_scaling::wait_for(wake_point& point, const Ready& ready)
{
    point.wait_until([&] { return crew_.stopping() || ready(); });
    return !crew_.stopping();
}

// The fixed order: each run of output rows comes once the runs of source rows
// listed before it hold all it reads and a helper's share more, so that those
// are mostly made by the time it is taken; the runs of source rows
// that no output row reads still come, so that their slots are given back.
bool threaded_scaling::claim(task& next)
{
    const std::lock_guard lock(claim_mutex_);
    if (vertical_listed_ < to_.height) {
        const std::uint32_t end = std::min(to_.height, vertical_listed_ + vertical_rows_);
        if (horizontal_listed_ > last_source_of(end - 1) + lag_rows_ || horizontal_listed_ == from_.height) {
            next = {false, vertical_listed_, end};
            vertical_listed_ = end;
            return true;
        }
    }
    if (horizontal_listed_ == from_.height) return false;
    const std::uint32_t end = std::min(from_.height, horizontal_listed_ + horizontal_rows_);
    next = {true, horizontal_listed_, end};
    horizontal_listed_ = end;
    return true;
}

void threaded_scaling::serve(std::size_t helper)
{
    task next{};
    while (!crew_.stopping() && claim(next)) {
        if (!(next.horizontal ? run_horizontal(next, helper_rows_[helper])
                              : run_vertical(next, helper_sums_[helper], helper_taps_[helper])))
            return;
    }
}


bool threaded_scaling::run_horizontal(const task& rows, std::vector<std::uint8_t>& source_rows)
{
    // Where they lie, the task's rows that an output row reads are read in one
    // go; in order, each waits for the calling thread to have read it.
    std::uint32_t first = rows.first;
    std::uint32_t end = rows.end;
    if (reads_where_they_lie_) {
        while (first < end && !row_needed(first)) ++first;
        while (end > first && !row_needed(end - 1)) --end;
        if (first < end) {
            const std::size_t got = (*read_at_)(first, {source_rows.data(), (end - first) * row_bytes_});
            if (got < end - first) {
                end = first + static_cast<std::uint32_t>(got);
                crew_.note_end(end);
            }
        }
    }
    for (std::uint32_t y = first; y < end; ++y) {
        // Rows past where the source ended are never read: the task passes
        // over them, so that the output rows listed after it are made.
        if (!reads_where_they_lie_) {
            if (!wait_for(crew_.helper_wake(), [&] {
                    return read_.load(std::memory_order_acquire) > y || crew_.whole_rows() <= y;
                }))
                return false;
            if (crew_.whole_rows() <= y) return true;
        }
        if (row_needed(y)) {
            // The slot's earlier rows are free once every output row that
            // reads them is out.
            if (y >= sum_slots_) {
                const std::int64_t reader = last_output_from(static_cast<std::uint32_t>(y - sum_slots_));
                if (!wait_for(crew_.helper_wake(), [&] {
                        return static_cast<std::int64_t>(out_.written()) > reader;
                    }))
                    return false;
            }
            const std::uint8_t* source =
                reads_where_they_lie_ ? source_rows.data() + (y - first) * row_bytes_ : source_row(y);
            horizontal_sums(horizontal_, 0, channels_, std::span<const std::uint8_t>(source, row_bytes_),
                            std::span<std::int64_t>(sum_row(y), sum_samples_));
            sums_made_[y % sum_slots_].store(y + 1, std::memory_order_release);
            crew_.helper_wake().wake();
        }
        // The calling thread, reading ahead, is woken only when the row it
        // waits for is taken: it tells which before it sleeps.
        if (!reads_where_they_lie_) {
            source_taken_[y % source_slots_].store(y + 1, std::memory_order_seq_cst);
            if (awaited_row_.load() == y) crew_.main_wake().wake();
        }
    }
    return true;
}

bool threaded_scaling::run_vertical(const task& task_rows, std::vector<std::int64_t>& sums,
                                    std::vector<pixel_taps>& taps)
{
    task rows = task_rows;
    const std::uint32_t last_slot = rows.end - 1;
    if (!wait_for(crew_.helper_wake(), [&] { return out_.room_for(last_slot); })) return false;
    const std::uint32_t first_source = vertical_first_[rows.first];
    for (std::uint32_t y = first_source; y <= last_source_of(rows.end - 1); ++y) {
        if (!row_needed(y)) continue;
        if (!wait_for(crew_.helper_wake(), [&] {
                return sums_made_[y % sum_slots_].load(std::memory_order_acquire) == y + 1 ||
                       crew_.whole_rows() <= y;
            }))
            return false;
        // Where the source ended before this row, the task's rows that the
        // rows before it complete are still made.
        if (sums_made_[y % sum_slots_].load(std::memory_order_acquire) != y + 1) {
            while (rows.end > rows.first && last_source_of(rows.end - 1) >= y) --rows.end;
            if (rows.end == rows.first) return true;
        }
    }
    const std::uint32_t last = rows.end - 1;
    for (std::uint32_t j = rows.first; j < rows.end; ++j)
        make_pixel_taps(filter_, from_.height, to_.height, j, taps[j - rows.first]);
    // Rows of few taps gather their rows of sums, down the columns a block at
    // a time, so that the rows the task reads stay in the cache from one
    // output row to the next.
    const std::size_t span_rows = last_source_of(last) - first_source + 1;
    const std::size_t block = std::max<std::size_t>(64, block_sums_bytes / (span_rows * sizeof(std::int64_t))) / 64 * 64;
    for (std::size_t x = 0; x < sum_samples_; x += block) {
        const std::size_t samples = std::min(block, sum_samples_ - x);
        for (std::uint32_t j = rows.first; j < rows.end; ++j) {
            const std::uint32_t first = vertical_first_[j];
            const std::uint32_t count = vertical_count_[j];
            if (count > most_gathered_rows) continue;
            const std::int64_t* gathered[most_gathered_rows];
            for (std::uint32_t k = 0; k < count; ++k) gathered[k] = sum_row(first + k) + x;
            vertical_bytes(std::span<const std::int64_t* const>(gathered, count),
                           std::span<const std::int32_t>(taps[j - rows.first].weights),
                           std::span<std::uint8_t>(out_.row(j) + x, samples));
        }
    }
    add_up(rows, sums, taps);
    for (std::uint32_t j = rows.first; j < rows.end; ++j)
        out_.mark_made(j);
    crew_.main_wake().wake();
    return true;
}

// Rows of many taps (shrinking far) are added up as one thread does: each row
// of sums goes once into every output row of the task that reads it, a block
// of columns at a time. Gathering read each row of sums again for each output
// row, from other processors' caches, and took four times as long.
void threaded_scaling::add_up(const task& rows, std::span<std::int64_t> sums, const std::vector<pixel_taps>& taps)
{
    const auto many = [&](std::uint32_t j) { return vertical_count_[j] > most_gathered_rows; };
    std::uint32_t first_source = from_.height;
    std::uint32_t last_source = 0;
    for (std::uint32_t j = rows.first; j < rows.end; ++j) {
        if (!many(j)) continue;
        first_source = std::min(first_source, vertical_first_[j]);
        last_source = std::max(last_source, last_source_of(j));
    }
    if (first_source > last_source) return;
    for (std::size_t x = 0; x < sum_samples_; x += open_samples_) {
        const std::size_t samples = std::min(open_samples_, sum_samples_ - x);
        const auto open_row = [&](std::uint32_t j) { return sums.subspan((j - rows.first) * open_samples_, samples); };
        for (std::uint32_t j = rows.first; j < rows.end; ++j) {
            if (many(j)) std::ranges::fill(open_row(j), 0);
        }
        for (std::uint32_t y = first_source; y <= last_source; ++y) {
            const std::span<const std::int64_t> row(sum_row(y) + x, samples);
            for (std::uint32_t j = rows.first; j < rows.end; ++j) {
                if (many(j) && y >= vertical_first_[j] && y <= last_source_of(j))
                    vertical_add(open_row(j), row, taps[j - rows.first].weights[y - vertical_first_[j]]);
            }
        }
        for (std::uint32_t j = rows.first; j < rows.end; ++j) {
            if (many(j)) round_to_bytes(open_row(j), std::span<std::uint8_t>(out_.row(j) + x, samples));
        }
    }
}

std::uint32_t threaded_scaling::run(const row_source& read, const row_sink& sink)
{
    std::uint32_t read_rows = 0;
    std::uint32_t to_write = to_.height;
    bool ended = false;
    const std::size_t most_read = std::max<std::size_t>(1, std::min(source_slots_ / 2, read_bytes / row_bytes_));
    const auto slot_free = [&](std::uint32_t y) {
        return y < source_slots_ || source_taken_[y % source_slots_].load() == y - source_slots_ + 1;
    };
    const auto more_to_read = [&] { return !ended && read_rows < from_.height; };
    crew_.go();
    while (out_.written() < to_write || more_to_read()) {
        bool moved = out_.write_made(to_write, sink);
        if (moved) crew_.helper_wake().wake();
        if (more_to_read() && slot_free(read_rows)) {
            std::uint32_t end = read_rows + 1;
            while (end < from_.height && end % source_slots_ != 0 && end - read_rows < most_read && slot_free(end))
                ++end;
            const std::size_t wanted = end - read_rows;
            const std::size_t got = read({source_row(read_rows), wanted * row_bytes_});
            read_rows += static_cast<std::uint32_t>(got);
            read_.store(read_rows, std::memory_order_release);
            if (got < wanted) {
                ended = true;
                to_write = rows_complete(read_rows);
                crew_.note_end(read_rows);
            }
            crew_.helper_wake().wake();
            moved = true;
        }
        if (!moved) {
            const bool slot_awaited = more_to_read() && read_rows >= source_slots_;
            awaited_row_.store(slot_awaited ? static_cast<std::uint32_t>(read_rows - source_slots_) : no_row);
            crew_.main_wake().wait_until([&] {
                return (out_.written() < to_write && out_.made(out_.written())) ||
                       (more_to_read() && slot_free(read_rows));
            });
            awaited_row_.store(no_row);
        }
    }
    crew_.stop();
    return read_rows;
}

std::uint32_t threaded_scaling::run_reading_at(const rows_at& read_at, const row_sink& sink)
{
    read_at_ = &read_at;
    crew_.go();
    ring_writer writer(out_, crew_, to_.height, from_.height,
                       [this](std::uint32_t rows) { return rows_complete(rows); });
    writer.write_rest(sink);
    crew_.stop();
    return crew_.whole_rows();
}

}  // namespace companions
