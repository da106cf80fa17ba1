#include "pic/exit_list.h"

#include <array>
#include <atomic>
#include <cstdlib>

#include "pic/platform.h"

namespace pic {

namespace {

enum kind : std::uint64_t { free_slot, being_listed, file_to_cut, file_to_remove, output_bytes, open_input };

// A slot's state is its kind in the low byte and the serial of its listing
// above it, so that an entry that was taken can never take its slot's next
// holder off by mistake, and the outputs keep their order.
constexpr std::uint64_t kind_bits = 8;

kind kind_of(std::uint64_t state)
{
    return static_cast<kind>(state & ((std::uint64_t{1} << kind_bits) - 1));
}

struct slot {
    std::atomic<std::uint64_t> state{0};
    // Set before the state says what the slot holds, and left alone while it does.
    platform::prepared_cut cut;
    const char* name = nullptr;
    void (*write)(void*) = nullptr;
    void* owner = nullptr;
    std::FILE* stream = nullptr;
};

static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the signal handler reads the slots");
std::array<slot, exit_list_capacity> slots;
std::uint64_t next_serial = 1;

void give_back_from_signal_handler_once()
{
    static const bool installed = [] {
        platform::on_terminating_signal(give_back_on_signal);
        return true;
    }();
    (void)installed;
}

// The slot taken for the entry, or -1 when every one is taken.
int take_slot()
{
    for (std::size_t i = 0; i < slots.size(); ++i) {
        std::uint64_t expected = free_slot;
        if (slots[i].state.compare_exchange_strong(expected, being_listed)) return static_cast<int>(i);
    }
    return -1;
}

std::uint64_t publish(int index, kind what)
{
    const std::uint64_t state = (next_serial++ << kind_bits) | what;
    slots[static_cast<std::size_t>(index)].state.store(state);
    return state;
}

// True when this call took the slot off from `state`: only one taker acts on it.
bool take_off(slot& listed, std::uint64_t state)
{
    return listed.state.compare_exchange_strong(state, free_slot);
}

// Cuts or removes what the slot lists, if it lists one of them and no one took it first.
void give_back_slot(slot& listed)
{
    const std::uint64_t state = listed.state.load();
    if (kind_of(state) == file_to_cut) {
        const platform::prepared_cut what = listed.cut;
        if (take_off(listed, state)) platform::cut_at_position(what);
    } else if (kind_of(state) == file_to_remove) {
        const char* name = listed.name;
        if (take_off(listed, state)) platform::remove_file(name);
    }
}

}  // namespace

exit_entry::exit_entry(exit_entry&& other) noexcept : slot_(other.slot_), state_(other.state_)
{
    other.slot_ = -1;
}

exit_entry& exit_entry::operator=(exit_entry&& other) noexcept
{
    if (this != &other) {
        leave();
        slot_ = other.slot_;
        state_ = other.state_;
        other.slot_ = -1;
    }
    return *this;
}

exit_entry::~exit_entry()
{
    leave();
}

exit_entry exit_entry::cut_file(std::FILE* stream)
{
    exit_entry entry;
    entry.slot_ = take_slot();
    if (!entry.listed()) return entry;
    give_back_from_signal_handler_once();
    slots[static_cast<std::size_t>(entry.slot_)].cut = platform::prepare_cut(stream);
    entry.state_ = publish(entry.slot_, file_to_cut);
    return entry;
}

exit_entry exit_entry::remove_file(const char* name)
{
    exit_entry entry;
    entry.slot_ = take_slot();
    if (!entry.listed()) return entry;
    give_back_from_signal_handler_once();
    slots[static_cast<std::size_t>(entry.slot_)].name = name;
    entry.state_ = publish(entry.slot_, file_to_remove);
    return entry;
}

exit_entry exit_entry::write_pending(void (*write)(void* owner), void* owner)
{
    exit_entry entry;
    entry.slot_ = take_slot();
    // A run that opens more outputs than the list holds is a defect of its program.
    if (!entry.listed()) std::abort();
    slot& listed = slots[static_cast<std::size_t>(entry.slot_)];
    listed.write = write;
    listed.owner = owner;
    entry.state_ = publish(entry.slot_, output_bytes);
    return entry;
}

void exit_entry::give_back()
{
    if (!listed()) return;
    slot& listed = slots[static_cast<std::size_t>(slot_)];
    if (kind_of(state_) == file_to_cut) {
        // Cut first: a signal in between finds it still listed and cuts once
        // more, which changes nothing.
        if (listed.state.load() == state_) platform::cut_at_position(listed.cut);
        leave();
    } else if (kind_of(state_) == file_to_remove) {
        // Taken off first, so that only one of this call and a signal removes it.
        const char* name = listed.name;
        if (leave()) platform::remove_file(name);
    } else {
        leave();
    }
}

bool exit_entry::leave()
{
    if (!listed()) return false;
    const bool was_listed = take_off(slots[static_cast<std::size_t>(slot_)], state_);
    slot_ = -1;
    return was_listed;
}

void exit_entry::move_owner(void* owner)
{
    if (listed()) slots[static_cast<std::size_t>(slot_)].owner = owner;
}

void list_input(std::FILE* stream)
{
    const int index = take_slot();
    if (index < 0) std::abort();
    slots[static_cast<std::size_t>(index)].stream = stream;
    publish(index, open_input);
}

void unlist_input(std::FILE* stream)
{
    for (slot& listed : slots) {
        const std::uint64_t state = listed.state.load();
        if (kind_of(state) == open_input && listed.stream == stream && take_off(listed, state)) return;
    }
}

void give_back_on_signal()
{
    for (slot& listed : slots) give_back_slot(listed);
}

void give_back_at_end()
{
    for (slot& listed : slots) {
        give_back_slot(listed);
        const std::uint64_t state = listed.state.load();
        if (kind_of(state) == output_bytes) take_off(listed, state);
    }
}

void write_pending_outputs()
{
    // Each round writes the output listed first after the one before.
    for (std::uint64_t after = 0;;) {
        slot* next = nullptr;
        std::uint64_t next_state = 0;
        for (slot& listed : slots) {
            const std::uint64_t state = listed.state.load();
            if (kind_of(state) == output_bytes && state > after && (next == nullptr || state < next_state)) {
                next = &listed;
                next_state = state;
            }
        }
        if (next == nullptr) return;
        next->write(next->owner);
        after = next_state;
    }
}

void close_listed_inputs()
{
    for (slot& listed : slots) {
        const std::uint64_t state = listed.state.load();
        if (kind_of(state) == open_input && take_off(listed, state)) std::fclose(listed.stream);
    }
}

}  // namespace pic
