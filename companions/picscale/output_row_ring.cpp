/*
 * Sets up the ring's storage and drains it: finished rows are handed on in row order and their
 * slots then freed for later rows.
 */
#include "companions/picscale/output_row_ring.h"

#include <new>

namespace companions {

bool output_row_ring::make(std::size_t slots, std::size_t row_bytes)
{
    try {
        rows_.reset(new std::uint8_t[slots * row_bytes]);
        // Zeroed, and a stamp is the row plus one, so no row starts as made.
        stamps_ = std::make_unique<std::atomic<std::uint32_t>[]>(slots);
    } catch (const std::bad_alloc&) {
        rows_.reset();
        stamps_.reset();
        slots_ = 0;
        return false;
    }
    slots_ = slots;
    row_bytes_ = row_bytes;
    return true;
}

bool output_row_ring::write_made(std::uint32_t end, const row_sink& sink)
{
    std::uint32_t written = written_.load(std::memory_order_relaxed);
    if (written >= end || !made(written)) return false;
    while (written < end && made(written)) {
        std::uint32_t last = written + 1;
        while (last < end && last % slots_ != 0 && made(last)) ++last;
        sink({row(written), (last - written) * row_bytes_});
        written = last;
        // Stored after the sink returns, since this frees the slots for overwriting.
        written_.store(written, std::memory_order_release);
    }
    return true;
}

}  // namespace companions
