#include "pic/output_file.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "pic/checked_io.h"
#include "pic/platform.h"
#include "pic/process_exit.h"
#include "pic/reserved_space.h"

namespace pic {

namespace {

// Every open output, for the failure paths; never read by the signal handler.
// A run opens at most four.
std::array<output_file*, 8> open_outputs{};
std::size_t open_count = 0;

constexpr std::align_val_t buffer_alignment{64};

}  // namespace

void release_live_outputs()
{
    reserved_space::release_every_live_output();
    for (output_file* output : output_file::live()) output->ended_by_process_ = true;
}

void fail_keeping_written(const std::function<void()>& report)
{
    for (output_file* output : output_file::live()) output->drain();
    report();
    end_process(1);
}

void fail_keeping_written(const char* program, const char* message)
{
    fail_keeping_written([&] { fail(program, message); });
}

std::span<output_file* const> output_file::live()
{
    return std::span(open_outputs).first(open_count);
}

void output_file::aligned_delete::operator()(std::uint8_t* buffer) const
{
    ::operator delete[](buffer, buffer_alignment);
}

output_file::output_file(std::string name, std::size_t largest_unit, failure_report report)
    : name_(std::move(name)), report_(std::move(report))
{
    const std::size_t bytes = output_page_bytes + std::max<std::size_t>(largest_unit, 1);
    storage_.reset(static_cast<std::uint8_t*>(::operator new[](bytes, buffer_alignment)));
    buffer_ = std::span(storage_.get(), bytes);
}

output_file::output_file(output_file&& other) noexcept
    : name_(std::move(other.name_)),
      storage_(std::move(other.storage_)),
      buffer_(other.buffer_),
      report_(std::move(other.report_)),
      stream_(other.stream_),
      owns_stream_(other.owns_stream_),
      path_(std::move(other.path_)),
      created_path_(std::move(other.created_path_)),
      offset_(other.offset_),
      pending_(other.pending_),
      complete_size_(other.complete_size_),
      reserved_(other.reserved_),
      reserving_(other.reserving_),
      registry_slot_(other.registry_slot_),
      ended_by_process_(other.ended_by_process_),
      replace_whole_(other.replace_whole_),
      staged_(std::move(other.staged_))
{
    for (output_file*& entry : std::span(open_outputs).first(open_count)) {
        if (entry == &other) entry = this;
    }
    other.stream_ = nullptr;
    other.owns_stream_ = false;
    other.registry_slot_ = -1;
}

output_file::~output_file()
{
    if (stream_ == nullptr) return;
#ifdef PICTOOLS_CHECK_OUTPUT_ENDS
    if (!ended_by_process_) {
        std::fprintf(stderr, "defect: the output %s ended without finish or a failure exit\n", name_.c_str());
        std::abort();
    }
#endif
    leave_live();
    release_reserved();
    if (owns_stream_) std::fclose(stream_);
}

bool output_file::open(const char* path)
{
    bool created = false;
    stream_ = platform::open_for_writing(path, created);
    if (stream_ == nullptr) {
        // The open's own reason (a read-only file system, no permission, no
        // space), which the look at the name below must not replace; some
        // systems refuse to create over a directory with a reason of their own.
        const int error = errno;
        errno = platform::identity_of(path).directory ? EISDIR : error;
        return false;
    }
    owns_stream_ = true;
    path_ = path;
    // A dangling link made its target: that is the file to remove.
    if (created) {
        std::error_code ignored;
        created_path_ = std::filesystem::canonical(path, ignored).string();
    }
    // Blocks go straight between the buffer and the file.
    std::setvbuf(stream_, nullptr, _IONBF, 0);
    join_live();
    return true;
}

void output_file::use_standard_output()
{
    stream_ = stdout;
    owns_stream_ = false;
    platform::use_binary_mode(stream_);
    // Whatever was printed before the picture leaves first. Writes of a page
    // and more pass the stream's buffer by.
    std::fflush(stream_);
    // Space is set aside only in files this output created: a standard output
    // opened on an existing file must never be cut.
    reserving_ = false;
    join_live();
}

void output_file::start_writing()
{
    if (replace_whole_ && owns_stream_) {
        reserved_space::release_on_signal();
        if (std::FILE* beside = staged_.create(path_.c_str())) {
            // The name keeps what it holds until finish; a file this run made
            // for it goes until then.
            std::fclose(stream_);
            if (!created_path_.empty()) std::remove(created_path_.c_str());
            created_path_.clear();
            stream_ = beside;
            std::setvbuf(stream_, nullptr, _IONBF, 0);
            return;
        }
    }
    if (owns_stream_ && !platform::cut_to_empty(stream_)) report_failure();
}

void output_file::discard(bool remove_created)
{
    if (stream_ == nullptr) return;
    leave_live();
    release_reserved();
    if (owns_stream_) std::fclose(stream_);
    stream_ = nullptr;
    // A file replaced whole never shows under its name before it is complete,
    // not even empty.
    if ((remove_created || replace_whole_) && !created_path_.empty()) std::remove(created_path_.c_str());
    created_path_.clear();
    staged_.abandon();
}

void output_file::join_live()
{
    if (open_count == open_outputs.size()) std::abort();
    open_outputs[open_count++] = this;
}

void output_file::leave_live()
{
    const auto end = open_outputs.begin() + static_cast<std::ptrdiff_t>(open_count);
    const auto entry = std::find(open_outputs.begin(), end, this);
    if (entry == end) return;
    std::copy(entry + 1, end, entry);
    --open_count;
}

void output_file::commit(std::size_t bytes)
{
    pending_ += bytes;
    const std::uint64_t end = offset_ + pending_;
    const auto tail = static_cast<std::size_t>(end % output_page_bytes);
    if (pending_ > tail) write_pending(pending_ - tail);
}

void output_file::write(std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const std::size_t part = to_boundary(bytes.size(), 1);
        std::memcpy(room().data(), bytes.data(), part);
        commit(part);
        bytes = bytes.subspan(part);
    }
}

std::size_t output_file::to_boundary(std::size_t wanted, std::size_t unit) const
{
    const std::uint64_t end = offset_ + pending_;
    const auto boundary_distance = static_cast<std::size_t>(output_page_bytes - end % output_page_bytes);
    const std::size_t whole_units = std::min(wanted, boundary_distance) / unit * unit;
    return whole_units > 0 ? whole_units : std::min(wanted, unit);
}

void output_file::drain()
{
    if (pending_ > 0) write_pending(pending_);
    release_reserved();
}

void output_file::finish()
{
    drain();
    leave_live();
    created_path_.clear();
    std::FILE* stream = stream_;
    stream_ = nullptr;
    const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    const bool closed = !owns_stream_ || std::fclose(stream) == 0;
    if (!flushed || !closed || !staged_.put_in_place()) report_failure();
}

void output_file::write_pending(std::size_t bytes)
{
    reserve_through(offset_ + bytes);
    if (std::fwrite(buffer_.data(), 1, bytes, stream_) != bytes) report_failure();
    std::memmove(buffer_.data(), buffer_.data() + bytes, pending_ - bytes);
    offset_ += bytes;
    pending_ -= bytes;
}
void output_file::report_failure()
{
    // The report names the system's reason for the failed write.
    const int error = errno;
    release_reserved();
    errno = error;
    if (report_) report_(*this);
    end_process(1);
}

}  // namespace pic
