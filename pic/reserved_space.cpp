#include "pic/reserved_space.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "pic/output_file.h"
#include "pic/platform.h"
#include "pic/staged_file.h"

namespace pic {
namespace reserved_space {
namespace {

// The descriptors of the outputs that hold space past their bytes, for the
// failure exit and the signal handler; -1 marks a free slot. A run has at most
// a few outputs.
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");
std::array<std::atomic<int>, 8> live_descriptors{{-1, -1, -1, -1, -1, -1, -1, -1}};

}  // namespace

// Only async-signal-safe calls: it runs from the signal handler too.
void release_every_live_output()
{
    for (auto& slot : live_descriptors) {
        const int descriptor = slot.exchange(-1);
        if (descriptor >= 0) platform::cut_at_position(descriptor);
    }
    remove_staged_files();
}

// Installed once a run has something to give back: a small file's one write
// in place needs no signal hooks.
void release_on_signal()
{
    static const bool handler_installed = [] {
        platform::on_terminating_signal(release_every_live_output);
        return true;
    }();
    (void)handler_installed;
}

int register_live(int descriptor)
{
    release_on_signal();
    for (std::size_t i = 0; i < live_descriptors.size(); ++i) {
        int free_slot = -1;
        if (live_descriptors[i].compare_exchange_strong(free_slot, descriptor)) return static_cast<int>(i);
    }
    return -1;
}

void unregister_live(int slot)
{
    if (slot >= 0) live_descriptors[static_cast<std::size_t>(slot)].store(-1);
}

}  // namespace reserved_space

// Best effort: a pipe, a device or a file system without the call just writes
// as it comes.
void output_file::reserve_through(std::uint64_t end)
{
    if (!reserving_ || end <= reserved_ || complete_size_ == 0) return;
    // A write that completes the file with nothing set aside before it gains
    // nothing from a reservation: a small file's one write goes as it is.
    if (reserved_ <= offset_ && end >= complete_size_) return;
    const std::uint64_t from = std::max(reserved_, offset_);
    const std::uint64_t until = std::min(end + output_reserve_bytes, complete_size_);
    if (until <= from) return;
    if (registry_slot_ < 0) registry_slot_ = reserved_space::register_live(fileno(stream_));
    // Without a slot a signal could not give the space back: set none aside.
    if (registry_slot_ < 0) {
        reserving_ = false;
        return;
    }
    const platform::reservation result = platform::reserve_space(fileno(stream_), from, until - from);
    if (result == platform::reservation::made) {
        reserved_ = until;
        return;
    }
    reserving_ = false;
    // A full disk may have set part of it aside all the same.
    if (result == platform::reservation::disk_full) reserved_ = until;
}

// The output's writes are the file's only ones and go in order, so it ends
// where the stream stands, also after a write that failed part way: cutting it
// there drops only the spare space, never a byte written.
void output_file::release_reserved()
{
    if (registry_slot_ < 0) return;
    // Cut first: a signal in between then finds the slot still live and cuts
    // once more, which changes nothing.
    if (reserved_ > offset_) platform::cut_at_position(fileno(stream_));
    reserved_space::unregister_live(registry_slot_);
    registry_slot_ = -1;
    reserved_ = offset_;
}

}  // namespace pic
