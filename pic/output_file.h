#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

namespace pic {

inline constexpr std::size_t output_page_bytes = std::size_t{1} << 18;
// Room past a boundary, for a unit of output (a pixel) that straddles it.
inline constexpr std::size_t output_slack_bytes = 64;
// The smallest buffer an output can work with.
inline constexpr std::size_t output_buffer_bytes = output_page_bytes + output_slack_bytes;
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
// the program's message and ends the run: callers never check a write.
class output_file {
   public:
    using failure_report = std::function<void(const output_file&)>;

    // `buffer` holds at least output_buffer_bytes and the largest block the
    // program produces at once beyond that.
    output_file(std::string name, std::span<std::uint8_t> buffer, failure_report report);
    output_file(output_file&& other) noexcept;
    output_file& operator=(output_file&&) = delete;
    output_file(const output_file&) = delete;
    ~output_file();

    // Creates or truncates the file; false when it cannot be opened.
    bool create(const char* path);
    // Standard output, in binary mode; no space is set aside there.
    void use_standard_output();

    const std::string& name() const { return name_; }
    // Whether path names this output's file, by any name.
    bool is_file(const char* path) const;
    bool is_terminal() const;
    // The size of the file once every byte is written, header included.
    void expect_size(std::uint64_t complete_size) { complete_size_ = complete_size; }

    // Where the next bytes go, and handing `bytes` of them on: every whole page
    // is written.
    std::span<std::uint8_t> room() const { return buffer_.subspan(pending_); }
    void commit(std::size_t bytes);
    void write(std::span<const std::uint8_t> bytes);

    // How many of `wanted` bytes to produce next, in whole units of `unit`
    // bytes: up to the next boundary and at least one unit, so committing them
    // leaves less than a unit pending.
    std::size_t to_boundary(std::size_t wanted, std::size_t unit) const;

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
    // Drains and closes; the output is complete.
    void finish();

   private:
    void write_pending(std::size_t bytes);
    void reserve_through(std::uint64_t end);
    void release_reserved();
    [[noreturn]] void report_failure();

    std::string name_;
    std::span<std::uint8_t> buffer_;
    failure_report report_;
    std::FILE* stream_ = nullptr;
    bool owns_stream_ = false;
    std::uint64_t offset_ = 0;  // where in the file the pending bytes go
    std::size_t pending_ = 0;
    std::uint64_t complete_size_ = 0;  // 0: nothing is set aside
    std::uint64_t reserved_ = 0;       // the end of the space set aside
    bool reserving_ = true;            // false once the file turned out unable to
    int registry_slot_ = -1;           // while space is set aside past the bytes written
};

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

// Gives back what every live output has set aside past its bytes; the failure
// exit calls it, since it runs no destructors of the main routine's locals.
void release_live_outputs();

}  // namespace pic
