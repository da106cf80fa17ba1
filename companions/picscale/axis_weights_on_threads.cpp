#include "companions/picscale/axis_weights_on_threads.h"

#include <algorithm>
#include <vector>

#include "companions/picscale/thread_budget.h"
#include "pic/threads.h"

namespace companions {

namespace {

// A thread makes the weights of at least this many taps (a quarter of a
// millisecond or so: each takes a sine or two), so that starting it pays.
constexpr double least_taps_a_thread = 4096;

struct weights_run {
    std::uint32_t begin;
    std::uint32_t end;
    axis_weights weights;  // of output pixels begin to end - 1, offsets from the run's start
};

void make_run(filter_kind filter, std::uint32_t from, std::uint32_t to, weights_run& run)
{
    run.weights = make_axis_weights_of(filter, from, to, run.begin, run.end);
}

}  // namespace

axis_weights make_axis_weights_on(unsigned threads, filter_kind filter, std::uint32_t from, std::uint32_t to)
{
    // Where few pixels take many taps each (6000 to 300 columns), the taps
    // decide: counting pixels alone left that on one thread.
    const double taps = taps_a_pixel(filter, from, to) * to;
    const auto pieces = static_cast<std::uint32_t>(
        std::min({static_cast<double>(threads), static_cast<double>(to), taps / least_taps_a_thread}));
    if (pieces < 2) return make_axis_weights(filter, from, to);
    std::vector<weights_run> runs(pieces);
    for (std::uint32_t p = 0; p < pieces; ++p)
        runs[p] = {static_cast<std::uint32_t>(std::uint64_t{to} * p / pieces),
                   static_cast<std::uint32_t>(std::uint64_t{to} * (p + 1) / pieces), {}};
    {
        // The first run is the calling thread's; a run whose thread did not
        // start is made here too, after.
        pic::helper_threads helpers(pieces - 1, helper_stack_bytes,
                                    [&](std::size_t p) { make_run(filter, from, to, runs[p + 1]); });
        const std::size_t started = helpers.started();
        make_run(filter, from, to, runs[0]);
        helpers.join();
        for (std::size_t p = started + 1; p < pieces; ++p) make_run(filter, from, to, runs[p]);
    }
    axis_weights axis;
    axis.first.reserve(to);
    axis.count.reserve(to);
    axis.offset.reserve(to);
    std::size_t total = 0;
    for (const weights_run& run : runs) total += run.weights.weights.size();
    axis.weights.reserve(total);
    for (const weights_run& run : runs) {
        const auto base = static_cast<std::uint32_t>(axis.weights.size());
        axis.first.insert(axis.first.end(), run.weights.first.begin(), run.weights.first.end());
        axis.count.insert(axis.count.end(), run.weights.count.begin(), run.weights.count.end());
        for (const std::uint32_t offset : run.weights.offset) axis.offset.push_back(base + offset);
        axis.weights.insert(axis.weights.end(), run.weights.weights.begin(), run.weights.weights.end());
        axis.widest = std::max(axis.widest, run.weights.widest);
    }
    return axis;
}

}  // namespace companions
