#include "pic/output_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pic/run.h"

namespace pic {

output_file::output_file(std::string name, failure_report report)
    : name_(std::move(name)), report_(std::move(report))
{
    // The page every output writes through is there from the start, so that
    // memory a run's helpers take later cannot leave the output without it.
    buffer_.hold_units_of(1);
}

output_file::output_file(output_file&& other) noexcept
    : name_(std::move(other.name_)),
      report_(std::move(other.report_)),
      destination_(std::move(other.destination_)),
      buffer_(std::move(other.buffer_)),
      tail_(std::move(other.tail_)),
      listed_(std::move(other.listed_))
{
    listed_.move_owner(this);
}

output_file::~output_file()
{
    if (!destination_.is_open()) return;
    // The run's end took the entry: it stands for the finish.
    const bool ended_by_process = !listed_.leave();
#ifdef PICTOOLS_CHECK_OUTPUT_ENDS
    if (!ended_by_process) {
        std::fprintf(stderr, "defect: the output %s ended without finish or a failure exit\n", name_.c_str());
        std::abort();
    }
#else
    (void)ended_by_process;
#endif
    tail_.release(buffer_.offset());
}

bool output_file::open(const char* path)
{
    if (!destination_.open(path)) return false;
    list();
    return true;
}

void output_file::use_standard_output()
{
    destination_.use_standard_output();
    // Space is set aside only in files this output created: a standard output
    // opened on an existing file must never be cut.
    tail_.refuse();
    list();
}

void output_file::list()
{
    listed_ = exit_entry::write_pending([](void* owner) { static_cast<output_file*>(owner)->drain(); }, this);
}

void output_file::start_writing()
{
    if (!destination_.start_writing()) report_failure();
}

void output_file::discard(bool remove_created)
{
    if (!destination_.is_open()) return;
    listed_.leave();
    tail_.release(buffer_.offset());
    destination_.discard(remove_created);
}

void output_file::commit(std::size_t bytes)
{
    const std::size_t whole_pages = buffer_.add(bytes);
    if (whole_pages > 0) write_pending(whole_pages);
}

void output_file::write(std::span<const std::uint8_t> bytes)
{
    buffer_.hold_units_of(1);
    while (!bytes.empty()) {
        const std::size_t part = buffer_.to_boundary(bytes.size(), 1);
        std::memcpy(buffer_.room().data(), bytes.data(), part);
        commit(part);
        bytes = bytes.subspan(part);
    }
}

void output_file::drain()
{
    const std::size_t pending = buffer_.pending().size();
    if (pending > 0) write_pending(pending);
    tail_.release(buffer_.offset());
}

void output_file::finish()
{
    drain();
    listed_.leave();
    if (!destination_.close()) report_failure();
}

void output_file::write_pending(std::size_t bytes)
{
    tail_.reserve_through(destination_.stream(), buffer_.offset(), buffer_.offset() + bytes);
    if (std::fwrite(buffer_.pending().data(), 1, bytes, destination_.stream()) != bytes) report_failure();
    buffer_.written(bytes);
}

void output_file::report_failure()
{
    // The report names the system's reason for the failed write.
    const int error = errno;
    tail_.release(buffer_.offset());
    errno = error;
    if (report_) report_(*this);
    end_process(1);
}

}  // namespace pic
