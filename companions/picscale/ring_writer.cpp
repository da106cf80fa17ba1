/*
 * Passes finished rows from the ring to a sink and wakes helpers waiting for the freed slots. When
 * the crew's count of whole source rows changes, the target is recomputed through the callback,
 * and write_rest alternates writing and sleeping until it is reached.
 */
#include "companions/picscale/ring_writer.h"

#include <algorithm>
#include <utility>

namespace companions {

ring_writer::ring_writer(output_row_ring& ring, helper_crew& crew, std::uint32_t output_rows,
                         std::uint32_t source_rows, rows_completed complete)
    : ring_(ring),
      crew_(crew),
      source_rows_(source_rows),
      complete_(std::move(complete)),
      to_write_(output_rows),
      whole_seen_(source_rows)
{
}

bool ring_writer::write_made(const output_row_ring::row_sink& sink)
{
    bool moved = ring_.write_made(to_write_, sink);
    // Their slots are free again for the helpers waiting on room.
    if (moved) crew_.helper_wake().wake();
    if (crew_.whole_rows() != whole_seen_) {
        whole_seen_ = crew_.whole_rows();
        // Rows already written can't be taken back, so the target never drops below them.
        to_write_ = std::max(ring_.written(), complete_(whole_seen_));
        moved = true;
    }
    return moved;
}

// Wakes on the same two events that write_made acts on.
void ring_writer::wait_for_rows()
{
    crew_.main_wake().wait_until(
        [&] { return ring_.made(ring_.written()) || crew_.whole_rows() != whole_seen_; });
}

void ring_writer::write_rest(const output_row_ring::row_sink& sink)
{
    while (ring_.written() < to_write_) {
        if (!write_made(sink)) wait_for_rows();
    }
}

}  // namespace companions
