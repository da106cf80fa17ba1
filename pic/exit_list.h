#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// What a run gives back however it ends: the space its files hold past their
// bytes, the files written beside their names, the bytes its outputs still
// hold for a failure that keeps what was written, and the inputs a harness
// must close. The terminating signals' handler and the run's end both walk it.
// Each entry belongs to the object that holds what it stands for, and leaves
// the list with it.
namespace pic {

// A run holds at most three inputs (rgbjoin's planes) and three outputs
// (rgbsplit's planes), and an output lists at most three entries: its bytes
// not yet written, the space set aside past them and its file beside its
// name. That is twelve.
inline constexpr std::size_t exit_list_capacity = 16;

class exit_entry {
   public:
    exit_entry() = default;
    exit_entry(exit_entry&& other) noexcept;
    exit_entry& operator=(exit_entry&& other) noexcept;
    exit_entry(const exit_entry&) = delete;
    exit_entry& operator=(const exit_entry&) = delete;
    // Leaves the list, giving nothing back.
    ~exit_entry();

    // A file that holds space past its bytes: cut where its stream stands.
    static exit_entry cut_file(std::FILE* stream);
    // A file written beside its name: removed. The name must stay where it is
    // while listed.
    static exit_entry remove_file(const char* name);
    // An output's bytes not yet written, which write(owner) writes when a run
    // fails keeping what was written.
    static exit_entry write_pending(void (*write)(void* owner), void* owner);

    // False when the list had no room (the cuts and removals fall back to
    // needing none) or once the entry left it.
    bool listed() const { return slot_ >= 0; }
    // Gives it back now, unless the run's end or a signal came first.
    void give_back();
    // Leaves the list giving nothing back: true when it was still there, false
    // when the run's end or a signal had taken it.
    bool leave();
    // For the owner of a write_pending entry that moved.
    void move_owner(void* owner);

   private:
    int slot_ = -1;
    std::uint64_t state_ = 0;  // what its slot holds while it is there
};

// The run's open inputs, bare streams, listed for a harness to close: an input
// has no object of its own, so close_input finds its entry by the stream.
void list_input(std::FILE* stream);
void unlist_input(std::FILE* stream);

// Cuts every listed file and removes every file beside its name. Only
// async-signal-safe calls: the terminating signals' handler runs it.
void give_back_on_signal();
// The run's end: the same, and every output's entry is taken, so that its end
// stands for the output's finish.
void give_back_at_end();
// Every listed output writes what it holds, in the order they were listed.
void write_pending_outputs();
// Closes every listed input.
void close_listed_inputs();

}  // namespace pic
