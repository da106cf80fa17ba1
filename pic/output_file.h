#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "pic/staged_file.h"

namespace pic {

inline constexpr std::size_t output_page_bytes = std::size_t{1} << 18;
inline constexpr std::uint64_t output_reserve_bytes = std::uint64_t{1} << 22;

// An output file, owned from open to close; the only code that writes one.
//
// Writes end on boundaries of the file at multiples of output_page_bytes:
// writes that start inside a page, and small ones, measured far slower than the
// reading and computing around them, so programs produce their bytes straight
// into the output's buffer (room, commit) and they leave in pieces that end on the boundaries.
//
// Once told the complete size, the output sets space aside a few MiB ahead of
// its writes: writing into space the file system already holds measured about
// a quarter cheaper. What is set aside past the bytes written is given back on
// every way the run can end: finish, the destructor, a failure exit and the
// terminating signals, so a file's size and blocks are only ever its bytes.
//
// A write or close that fails calls the output's failure report, which prints
// the program's message and ends the run: callers never check a write. Every
// output ends by finish(), discard(), or a run that ends through end_process;
// the build with PICTOOLS_CHECK_OUTPUT_ENDS reports any other end as a defect.
//
// A named output told to replace_whole() is written beside its final name and
// takes its place only at finish (staged_file): a failure or a signal leaves
// what the name held as it was and removes the file beside. Where a rename
// could not keep what the file is, it is written in place.
class output_file {
   public:
    using failure_report = std::function<void(const output_file&)>;

    // `largest_unit`: the most bytes the caller produces into room() at once
    // past a write boundary (a row, a block read straight in, 1 for write()).
    output_file(std::string name, std::size_t largest_unit, failure_report report);
    output_file(output_file&& other) noexcept;
    output_file& operator=(output_file&&) = delete;
    output_file(const output_file&) = delete;
    ~output_file();

    // Opens the file at its final name as it stands, creating it when there is
    // none; nothing in it changes before start_writing. False when it cannot be
    // opened.
    bool open(const char* path);
    // Standard output, in binary mode; no space is set aside there.
    void use_standard_output();
    // Before open: the file is to be written beside its final name and
    // renamed over it when complete.
    void replace_whole() { replace_whole_ = true; }
    // The first change to the file: an existing one is emptied here, or the
    // file beside its final name begins.
    void start_writing();
    // Closes the file unwritten, removing it when this run created it and
    // `remove_created` says so, or it was to be replaced whole (a file made
    // empty otherwise stays).
    void discard(bool remove_created = true);

    const std::string& name() const { return name_; }
    // The open file, for the output rule's checks.
    std::FILE* stream() const { return stream_; }
    // The size of the file once every byte is written, header included.
    void expect_size(std::uint64_t complete_size) { complete_size_ = complete_size; }

    // Where the next bytes go, and handing `bytes` of them on: every whole page
    // is written.
    std::span<std::uint8_t> room() const { return buffer_.subspan(pending_); }
    void commit(std::size_t bytes);
    void write(std::span<const std::uint8_t> bytes);

    // How many of `wanted` bytes to produce next, in whole units of `unit`
    // bytes: up to the next boundary and at least one unit, so committing them
    // leaves less than a unit pending. `wanted` may be all a picture has left,
    // past what a 32-bit size_t counts.
    std::size_t to_boundary(std::uint64_t wanted, std::size_t unit) const;

    // Produces `bytes` bytes in pieces that end on write boundaries, cut only
    // between units: produce(done, room) fills room with the bytes from offset
    // `done` of the block on.
    template <typename Producer>
    void produce(std::size_t bytes, std::size_t unit, Producer producer)
    {
        for (std::size_t done = 0; done < bytes;) {
            const std::size_t part = to_boundary(bytes - done, unit);
            producer(done, room().first(part));
            commit(part);
            done += part;
        }
    }

    // Writes what is pending and gives back the space set aside past it.
    void drain();
    // Drains and closes; the output is complete, and a file written beside its
    // final name takes its place.
    void finish();

    // Every output still open in this run, in the order they were opened: what
    // the failure paths below walk.
    static std::span<output_file* const> live();

   private:
    friend void release_live_outputs();
    struct aligned_delete {
        void operator()(std::uint8_t* buffer) const;
    };

    void write_pending(std::size_t bytes);
    void reserve_through(std::uint64_t end);
    void release_reserved();
    void join_live();
    void leave_live();
    [[noreturn]] void report_failure();

    std::string name_;
    std::unique_ptr<std::uint8_t[], aligned_delete> storage_;
    std::span<std::uint8_t> buffer_;
    failure_report report_;
    std::FILE* stream_ = nullptr;
    bool owns_stream_ = false;
    std::string path_;          // the name it was opened by
    std::string created_path_;  // the file this run created, while it may still be removed
    std::uint64_t offset_ = 0;  // where in the file the pending bytes go
    std::size_t pending_ = 0;
    std::uint64_t complete_size_ = 0;  // 0: nothing is set aside
    std::uint64_t reserved_ = 0;       // the end of the space set aside
    bool reserving_ = true;            // false once the file turned out unable to
    int registry_slot_ = -1;           // while space is set aside past the bytes written
    bool ended_by_process_ = false;    // end_process came first: no finish or discard is owed
    bool replace_whole_ = false;
    staged_file staged_;
};

// The one way a run fails keeping what it wrote: every live output writes what
// it holds (the rows already made stay where the output is written in place;
// a file written beside its name is removed at the end), then `report` prints
// the program's message and the run ends with status 1.
[[noreturn]] void fail_keeping_written(const std::function<void()>& report);
// The same with "<program>: <message>" on standard error.
[[noreturn]] void fail_keeping_written(const char* program, const char* message);

// Several outputs at the same offset, fed together (the plane files): produce
// gets (done, part) and fills part bytes of each output's room.
template <std::size_t count, typename Producer>
void produce_together(const std::array<output_file*, count>& outputs, std::size_t bytes, std::size_t unit,
                      Producer producer)
{
    for (std::size_t done = 0; done < bytes;) {
        std::size_t part = bytes - done;
        for (const output_file* output : outputs) part = std::min(part, output->to_boundary(part, unit));
        producer(done, part);
        for (output_file* output : outputs) output->commit(part);
        done += part;
    }
}

// Gives back what every live output has set aside past its bytes, removes every
// file written beside its name, and lets the run's end stand for their finish:
// end_process calls it, since an exit runs no destructors of the main
// routine's locals.
void release_live_outputs();

}  // namespace pic
