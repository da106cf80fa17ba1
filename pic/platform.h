#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

// Every call into the operating system beyond standard C++ that the programs
// make goes through here, and no other file of theirs includes a system's
// header; one source file implements it for each kind of system. An open file
// is always the C stream the programs read or write it through.
namespace pic::platform {

// Makes sure descriptors 0, 1 and 2 are open, on the null device where they were
// closed: a file opened later must never land on one of them, or messages meant
// for standard output or error would be written into it. Nothing when one stays
// closed; else which of them the run was started with closed.
struct reopened_descriptors {
    bool input;
    bool output;
    bool error;
};
std::optional<reopened_descriptors> open_standard_descriptors();

// Pictures pass standard input and output as bytes, never as text.
void use_binary_mode(std::FILE* stream);

// What the system gives as a file's identity: two streams or names with equal
// identities are one file, whatever the names.
struct file_identity {
    bool known;
    bool storage;  // a plain file or a disk, not a pipe, terminal or other device
    bool directory;
    bool pipe;  // a pipe or FIFO
    bool socket;
    std::uint64_t device;
    std::uint64_t file;
};
file_identity identity_of(std::FILE* stream);
file_identity identity_of(const char* path);
bool same_file(const file_identity& a, const file_identity& b);
// Only stored files can be one file under two names or streams: a device such
// as /dev/null, a pipe or a terminal is never the same file as another.
inline bool same_stored_file(const file_identity& a, const file_identity& b)
{
    return a.storage && b.storage && same_file(a, b);
}
// A stream's ends, a pipe or FIFO and a socket, are one file too where both
// names lead to one: bytes of two writers would mix there, and a reader would
// get back what the run wrote. A device such as /dev/null or a terminal never is.
inline bool same_stored_file_or_channel(const file_identity& a, const file_identity& b)
{
    return ((a.storage && b.storage) || (a.pipe && b.pipe) || (a.socket && b.socket)) && same_file(a, b);
}
inline bool same_stored_file_or_pipe(const file_identity& a, const file_identity& b)
{
    return ((a.storage && b.storage) || (a.pipe && b.pipe)) && same_file(a, b);
}

// The size of the file behind the stream when it is a plain file; nothing for
// a pipe, a terminal or a device, whose size shows only as it is read.
std::optional<std::uint64_t> regular_file_size(std::FILE* stream);
// Takes a stored file's stream back to its first byte, by the system's
// 64-bit seek (fseek's long is 32 bits on 32-bit Linux and on Windows); false
// where it cannot go back, as on a pipe.
bool seek_to_start(std::FILE* stream);
// Moves a stored file's stream `bytes` on, by the same 64-bit seek: 0, or the
// system's error number of a seek that failed.
int seek_forward(std::FILE* stream, std::uint64_t bytes);

// Where a stored file's stream stands, its buffered bytes counted as read;
// nothing where the system cannot tell, as on a pipe.
std::optional<std::uint64_t> stream_offset(std::FILE* stream);
// Reads up to `size` bytes of a stored file from `offset` on, without moving
// its stream and from any thread at once: the bytes read, fewer at the end of
// the file or on a read error (`error`, the system's error number; 0 at the end).
struct bytes_read {
    std::size_t bytes;
    int error;
};
bytes_read read_at(std::FILE* stream, std::uint64_t offset, std::uint8_t* into, std::size_t size);
bool is_terminal(std::FILE* stream);

// Opens path for writing without changing what it holds, creating the file (or
// the missing target of a link) when there is none, which `created` tells: a
// run empties its outputs only once every one is open and none clashes.
std::FILE* open_for_writing(const char* path, bool& created);
// Empties a plain file behind the stream; a device or pipe has nothing to cut.
bool cut_to_empty(std::FILE* stream);

// Sets aside [from, from + length) of the file for coming writes without
// changing its size.
enum class reservation { made, unsupported, disk_full };
reservation reserve_space(std::FILE* stream, std::uint64_t from, std::uint64_t length);

// Cutting a file where its stream stands, dropping the space set aside past
// it, from a signal handler too: the handler may not touch the stream, so the
// cut is prepared from it beforehand, while it is open. What it holds is the
// platform's own.
class prepared_cut {
    int descriptor_ = -1;
    friend prepared_cut prepare_cut(std::FILE* stream);
    friend void cut_at_position(prepared_cut cut);
};
prepared_cut prepare_cut(std::FILE* stream);
// Safe in a signal handler.
void cut_at_position(prepared_cut cut);

// How a named output can be made: written beside its final name and renamed
// over it when complete, or written in place. A rename makes a new file, so it
// is taken only where the new file can be what the old one was: no file there
// yet, or a plain file with no other name, the user's own, in a folder the user
// can write in. A replaced file's permission bits and group (POSIX) pass to
// the new one; a new name gets what a plain create gives (0666 less the umask).
struct output_placement {
    bool beside;
    bool replaces;
    std::uint32_t mode;   // when it replaces
    std::uint64_t group;  // when it replaces
};
output_placement placement_of(const char* final_path);
// Whether a name is the system's name for a stream or a device (/dev/stdout,
// /proc/self/fd/1, NUL): what it opens is written as it is.
bool names_a_device(const char* path);
// Whether a name leads to descriptor 1, itself or through links (/dev/stdout,
// /proc/self/fd/1, a link to either).
bool leads_to_standard_output(const char* path);

// Creates the new file beside, which must not exist yet, for writing, and
// gives it what it takes from the file it replaces, `replaced`: on POSIX its
// permission bits and group, its access ACL (system.posix_acl_access), its
// user.* attributes and its security.* attributes where they differ from the
// new file's. trusted.* attributes, unseen without privilege, are not carried.
// nullptr (and errno) when any of that fails, with nothing left behind: the
// caller then writes the file in place, which keeps all it is.
std::FILE* create_new_file(const char* path, const output_placement& placement, const char* replaced);

// Puts the file at `from` in the place of `to`, replacing it, in one step. On
// Windows an existing `to` keeps its access list and named streams.
bool replace_file(const char* from, const char* to);

// Removes a file's name; an open file goes once it is closed. Safe in a signal handler.
void remove_file(const char* path);

// Calls `release` when a signal ends the run (an interrupt, termination,
// hang-up, broken pipe, quit, a timer or a file or processor time limit), then
// ends by the same signal so the caller sees it. A signal the run was started
// with ignored stays ignored, and one that already has a handler keeps it.
void on_terminating_signal(void (*release)());

// How many processors this process may run on: its affinity mask, not the
// machine's count; at least 1.
unsigned usable_processors();

// Asks the system to back the whole large pages within `bytes` at `start` (a
// picture held whole) by large pages where it offers them on request: filling
// them then faults a few dozen times, not once every 4 KiB, and the turn's
// reads across rows miss the TLB far less. Nothing changes where it cannot.
void advise_large_pages(void* start, std::size_t bytes);

// A helper thread calls this first, so that the terminating signals reach the
// main thread, whose handler gives the outputs back, and never a helper.
void keep_terminating_signals_off_this_thread();

}  // namespace pic::platform
