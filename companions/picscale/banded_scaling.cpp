#include "companions/picscale/banded_scaling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "companions/picscale/ring_writer.h"
#include "companions/picscale/thread_budget.h"

namespace companions {

namespace {

// A band's edge rows, summed by two bands, add at most about this share to
// the picture's work.
constexpr double most_edge_share = 0.08;
// A helper reads this much at a time.
constexpr std::size_t block_bytes = std::size_t{1} << 18;

}  // namespace

std::optional<banded_scaling::plan> banded_scaling::plan_for(filter_kind filter, picture_scaler::size from,
                                                             picture_scaler::size to, int channels,
                                                             unsigned threads)
{
    if (threads < 2) return std::nullopt;
    // A band of b output rows sums b * rows_a_row source rows and, at its
    // edge, the vertical taps' reach again; its output rows each take the
    // vertical taps.
    const double horizontal_taps = taps_a_pixel(filter, from.width, to.width);
    const double vertical_taps = taps_a_pixel(filter, from.height, to.height);
    const double rows_a_row = static_cast<double>(from.height) / to.height;
    const double least = vertical_taps * horizontal_taps /
                         (most_edge_share * (rows_a_row * horizontal_taps + vertical_taps));
    const double work = static_cast<double>(to.width) * channels *
                        (horizontal_taps * from.height + vertical_taps * to.height);
    if (work < 2 * helper_multiply_adds) return std::nullopt;
    // A band for each thread at least (they shorten towards the end): where
    // that leaves at least half the threads the work keeps busy, bands on
    // those beat rows shared among all of them, whose sums cross between the
    // processors.
    const auto rows = static_cast<std::uint32_t>(std::max(1.0, std::ceil(least)));
    const unsigned busy = std::min<unsigned>(threads, static_cast<unsigned>(std::min(work / helper_multiply_adds, 1024.0)));
    const unsigned banded = std::min<unsigned>(busy, to.height / rows);
    if (banded < 2 || 2 * banded < busy) return std::nullopt;
    // Few threads take longer bands, up to four times the least and half a
    // thread's share of memory, so that each has about one to take before
    // they shorten towards the end.
    const auto fitting = static_cast<std::uint32_t>(
        std::min<std::size_t>(to.height, most_helper_bytes / 2 / (std::size_t{to.width} * static_cast<unsigned>(channels))));
    const std::uint32_t longest =
        std::max(rows, std::min({(to.height + banded - 1) / banded, 4 * rows, fitting}));
    return plan{longest, banded};
}

banded_scaling::banded_scaling(filter_kind filter, picture_scaler::size from, picture_scaler::size to,
                               int channels, const split_axis& horizontal, unsigned threads, std::uint32_t rows)
    : filter_(filter),
      from_(from),
      to_(to),
      channels_(channels),
      row_bytes_(std::size_t{from.width} * static_cast<std::size_t>(channels)),
      out_row_bytes_(std::size_t{to.width} * static_cast<std::size_t>(channels)),
      band_rows_(rows),
      // No more than a band's source rows: a narrow picture's block would
      // otherwise hold many rows for each helper.
      block_rows_(std::clamp<std::size_t>(block_bytes / row_bytes_, 1,
                                          std::size_t{rows} * ((from.height + to.height - 1) / to.height) +
                                              static_cast<std::size_t>(taps_a_pixel(filter, from.height, to.height)) + 1)),
      horizontal_(horizontal),
      crew_(from.height)
{
    unsigned helpers = std::min(threads, (to.height + rows - 1) / rows);
    // What the threads hold is made before any starts, for half as many where
    // memory is short. The calling thread scales bands too, between its
    // writes: the helpers are one fewer than the threads.
    while (helpers >= 2 && !make_helpers(helpers)) helpers /= 2;
    helpers = static_cast<unsigned>(states_.size());
    if (helpers < 2) return;
    crew_.start(helpers - 1, [this](std::size_t helper) { serve(helper + 1); });
    if (crew_.started() + 1 < helpers) states_.resize(crew_.started() + 1);
}

bool banded_scaling::make_state(helper_state& state)
{
    try {
        state.scaler = std::make_unique<picture_scaler>(filter_, from_, to_, channels_, horizontal_,
                                                        picture_scaler::columns{0, to_.width}, extent_);
        state.block = std::make_unique_for_overwrite<std::uint8_t[]>(block_rows_ * row_bytes_);
    } catch (const std::bad_alloc&) {
        state = {};
        return false;
    }
    return true;
}

bool banded_scaling::make_helpers(unsigned count)
{
    try {
        extent_ = measure_vertical(filter_, from_.height, to_.height);
        states_.clear();
        states_.resize(1);
        // Each helper holds its scaler's rows and its block, and two bands of
        // the ring; all of them together stay within the budget. Their states
        // are made here, before any starts: made by the helpers side by side,
        // the system's memory calls held each other up for milliseconds.
        if (!make_state(states_.front())) return false;
        const std::size_t band_bytes = std::size_t{band_rows_} * out_row_bytes_;
        const std::size_t own = states_.front().scaler->held_bytes() + block_rows_ * row_bytes_;
        const std::size_t fitting = own > most_helper_bytes || 2 * band_bytes > most_helper_bytes
                                        ? 0
                                        : most_helpers_bytes / (own + 2 * band_bytes);
        count = static_cast<unsigned>(std::min<std::size_t>(count, fitting));
        if (count < 2) {
            states_.clear();
            return true;
        }
        states_.resize(count);
        for (unsigned i = 1; i < count; ++i) {
            if (!make_state(states_[i])) {
                states_.clear();
                return false;
            }
        }
        // Two bands for each thread: the rows are written in order by the
        // calling thread alone, and a band that takes longer than the others
        // (a processor taken away for a while) holds back every band after
        // it. With one band each and two more, the helpers waited on room for
        // half as long as they scaled.
        if (!out_.make(std::size_t{band_rows_} * 2 * count, out_row_bytes_)) {
            states_.clear();
            return false;
        }
    } catch (const std::bad_alloc&) {
        states_.clear();
        return false;
    }
    return true;
}

banded_scaling::~banded_scaling()
{
    crew_.stop();
}



std::uint32_t banded_scaling::rows_complete(std::uint32_t rows) const
{
    // The rows' last source rows only grow: the first that reaches `rows`
    // ends the run of complete ones.
    std::uint32_t low = 0;
    std::uint32_t high = to_.height;
    pixel_taps taps;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        make_pixel_taps(filter_, from_.height, to_.height, middle, taps);
        if (taps.last() < rows) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

void banded_scaling::serve(std::size_t helper)
{
    if (helper >= states_.size()) return;
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    while (!crew_.stopping() && claim(first, end, 0) == band_claim::taken) {
        crew_.helper_wake().wait_until([&] { return crew_.stopping() || out_.room_for(end - 1); });
        if (crew_.stopping() || !scale_band(first, end, states_[helper])) return;
    }
}

// Bands of band_rows_ while many rows are left, shorter towards the end (down
// to a quarter), so that the helpers end about together. A band is taken only
// where the ring has room for it and `spare` rows past it; the calling thread
// asks for spare rows, the helpers for none.
banded_scaling::band_claim banded_scaling::claim(std::uint32_t& first, std::uint32_t& end, std::uint32_t spare)
{
    const std::lock_guard lock(claim_mutex_);
    if (next_row_ >= to_.height) return band_claim::none_left;
    const std::uint32_t left = to_.height - next_row_;
    const auto helpers = static_cast<std::uint32_t>(states_.size());
    std::uint32_t rows = std::clamp((left + helpers - 1) / helpers, std::max(1u, band_rows_ / 4), band_rows_);
    // The calling thread's bands are shorter where it writes for more
    // helpers, so that the rows they make wait less for it.
    if (spare > 0) rows = std::max(1u, rows / std::clamp(helpers - 1, 1u, 4u));
    const std::uint32_t band_end = std::min(to_.height, next_row_ + rows);
    if (spare > 0 && !out_.room_for(band_end - 1 + spare)) return band_claim::not_yet;
    first = next_row_;
    end = band_end;
    next_row_ = end;
    return band_claim::taken;
}

bool banded_scaling::scale_band(std::uint32_t first, std::uint32_t end, helper_state& state)
{
    picture_scaler& scaler = *state.scaler;
    scaler.start_band(first, end);
    std::uint32_t next = first;
    const row_sink to_ring = [&](std::span<const std::uint8_t> row) {
        std::memcpy(out_.row(next), row.data(), out_row_bytes_);
        out_.mark_made(next);
        ++next;
    };
    for (std::uint32_t y = scaler.band_source(); !scaler.band_done();) {
        const std::size_t wanted = std::min<std::size_t>(block_rows_, from_.height - y);
        const std::size_t got = (*read_at_)(y, {state.block.get(), wanted * row_bytes_});
        for (std::size_t r = 0; r < got && !scaler.band_done(); ++r)
            scaler.take_row({state.block.get() + r * row_bytes_, row_bytes_}, to_ring);
        if (got < wanted && !scaler.band_done()) {
            crew_.main_wake().wake();
            crew_.note_end(y + static_cast<std::uint32_t>(got));
            return false;
        }
        y += static_cast<std::uint32_t>(got);
    }
    // The calling thread is woken once a band, not once a row: a wake that
    // finds it asleep costs a system call.
    crew_.main_wake().wake();
    return true;
}

std::uint32_t banded_scaling::run(const rows_at& read_at, const row_sink& sink)
{
    read_at_ = &read_at;
    crew_.go();
    ring_writer writer(out_, crew_, to_.height, from_.height,
                       [this](std::uint32_t rows) { return rows_complete(rows); });
    const auto write_or_wait = [&] {
        if (!writer.write_made(sink)) writer.wait_for_rows();
    };
    // A band past the rows that a source found short completes is left.
    const auto band_left = [&](std::uint32_t first) {
        return writer.source_short() && first >= writer.rows_to_write();
    };
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    // The calling thread alone writes, so a band it scales holds back the
    // rows made meanwhile: it takes one only where it has nothing to write
    // and the ring keeps room for a band for each helper past its own.
    const std::uint32_t spare = band_rows_ * static_cast<std::uint32_t>(states_.size() - 1);
    while (true) {
        writer.write_made(sink);
        if (writer.source_short()) break;
        const band_claim taken = claim(first, end, spare);
        if (taken == band_claim::none_left) break;
        if (taken == band_claim::not_yet) {
            write_or_wait();
            continue;
        }
        // Room for the band, made by writing the rows before it.
        while (!out_.room_for(end - 1) && !band_left(first)) write_or_wait();
        if (band_left(first)) break;
        scale_band(first, end, states_.front());
    }
    writer.write_rest(sink);
    crew_.stop();
    return crew_.whole_rows();
}

}  // namespace companions
