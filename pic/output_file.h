#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

#include "pic/exit_list.h"
#include "pic/output_buffer.h"
#include "pic/output_destination.h"
#include "pic/reserved_tail.h"

namespace pic {

// An output file, owned from open to close; the only code that writes one.
// Programs make their bytes straight into its buffer (produce), which leaves
// in pieces that end on the file's write boundaries (output_buffer); once told
// the complete size, it sets space aside ahead of its writes (reserved_tail);
// a named output told to replace_whole() is written beside its name
// (output_destination).
//
// A write or close that fails calls the output's failure report, which prints
// the program's message and ends the run: callers never check a write. Every
// output ends by finish(), discard(), or a run that ends through end_process;
// the build with PICTOOLS_CHECK_OUTPUT_ENDS reports any other end as a defect.
class output_file {
   public:
    using failure_report = std::function<void(const output_file&)>;

    output_file(std::string name, failure_report report);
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
    void replace_whole() { destination_.replace_whole(); }
    // The first change to the file: an existing one is emptied here, or the
    // file beside its final name begins.
    void start_writing();
    // Closes the file unwritten, removing it when this run created it and
    // `remove_created` says so, or it was to be replaced whole (a file made
    // empty otherwise stays).
    void discard(bool remove_created = true);

    const std::string& name() const { return name_; }
    // The open file, for the output rule's checks.
    std::FILE* stream() const { return destination_.stream(); }
    // The size of the file once every byte is written, header included.
    void expect_size(std::uint64_t complete_size) { tail_.expect_size(complete_size); }

    // Makes `bytes` bytes straight into the output, in pieces that end on
    // write boundaries, cut only between units of `unit` bytes:
    // producer(done, room) fills room with the bytes from offset `done` of
    // the whole on, and returns how many it made. Fewer than room holds ends
    // it: the input ran out, and what was made stays. Returns the bytes made.
    template <typename Producer>
    std::uint64_t produce(std::uint64_t bytes, std::size_t unit, Producer producer)
    {
        buffer_.hold_units_of(unit);
        std::uint64_t done = 0;
        while (done < bytes) {
            const std::span<std::uint8_t> room =
                buffer_.room().first(buffer_.to_boundary(bytes - done, unit));
            // Never more than the room holds, whatever type the producer counts in.
            const auto made = static_cast<std::size_t>(producer(done, room));
            commit(made);
            done += made;
            if (made < room.size()) break;
        }
        return done;
    }
    // The same for several outputs at one offset, filled together (the plane
    // files): producer(done, rooms) fills the same number of bytes into each
    // output's room and returns it.
    template <std::size_t count, typename Producer>
    static std::uint64_t produce_together(const std::array<output_file*, count>& outputs, std::uint64_t bytes,
                                          std::size_t unit, Producer producer)
    {
        for (output_file* output : outputs) output->buffer_.hold_units_of(unit);
        std::uint64_t done = 0;
        while (done < bytes) {
            std::uint64_t part = bytes - done;
            for (const output_file* output : outputs)
                part = std::min<std::uint64_t>(part, output->buffer_.to_boundary(part, unit));
            std::array<std::span<std::uint8_t>, count> rooms;
            for (std::size_t i = 0; i < count; ++i)
                rooms[i] = outputs[i]->buffer_.room().first(static_cast<std::size_t>(part));
            const auto made = static_cast<std::size_t>(producer(done, rooms));
            for (output_file* output : outputs) output->commit(made);
            done += made;
            if (made < part) break;
        }
        return done;
    }
    // Copies bytes in, for what is not made in place (a header, a chunk).
    void write(std::span<const std::uint8_t> bytes);

    // Writes what is pending and gives back the space set aside past it.
    void drain();
    // Drains and closes; the output is complete, and a file written beside its
    // final name takes its place.
    void finish();

   private:
    // Hands on `bytes` made in the buffer's room: every whole page is written.
    void commit(std::size_t bytes);
    void write_pending(std::size_t bytes);
    void list();
    [[noreturn]] void report_failure();

    std::string name_;
    failure_report report_;
    output_destination destination_;
    output_buffer buffer_;
    reserved_tail tail_;
    exit_entry listed_;  // its bytes not yet written, for a failure that keeps what was written
};

}  // namespace pic
