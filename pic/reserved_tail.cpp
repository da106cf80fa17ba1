#include "pic/reserved_tail.h"

#include <algorithm>

#include "pic/platform.h"

namespace pic {

void reserved_tail::reserve_through(std::FILE* stream, std::uint64_t written, std::uint64_t end)
{
    if (!reserving_ || end <= reserved_ || complete_size_ == 0) return;
    // A write that completes the file with nothing set aside before it gains
    // nothing from a reservation: a small file's one write goes as it is.
    if (reserved_ <= written && end >= complete_size_) return;
    const std::uint64_t from = std::max(reserved_, written);
    const std::uint64_t until = std::min(end + output_reserve_bytes, complete_size_);
    if (until <= from) return;
    if (!cut_.listed()) cut_ = exit_entry::cut_file(stream);
    // Unlisted, the space could not be given back on a signal: set none aside.
    if (!cut_.listed()) {
        reserving_ = false;
        return;
    }
    const platform::reservation result = platform::reserve_space(stream, from, until - from);
    if (result == platform::reservation::made) {
        reserved_ = until;
        return;
    }
    reserving_ = false;
    // A full disk may have set part of it aside all the same.
    if (result == platform::reservation::disk_full) reserved_ = until;
}

// The writes go in order, so the file ends where its stream stands, also after
// a write that failed part way: cutting it there drops only the spare space,
// never a byte written.
void reserved_tail::release(std::uint64_t written)
{
    if (!cut_.listed()) return;
    if (reserved_ > written) {
        cut_.give_back();
    } else {
        cut_.leave();
    }
    reserved_ = written;
}

}  // namespace pic
