#include "pic/output_destination.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "pic/platform.h"
#include "pic/run.h"

namespace pic {

output_destination::output_destination(output_destination&& other) noexcept
    : stream_(other.stream_),
      owns_stream_(other.owns_stream_),
      replace_whole_(other.replace_whole_),
      path_(std::move(other.path_)),
      created_path_(std::move(other.created_path_)),
      staged_(std::move(other.staged_))
{
    other.stream_ = nullptr;
    other.owns_stream_ = false;
}

output_destination::~output_destination()
{
    if (stream_ != nullptr && owns_stream_) std::fclose(stream_);
}

bool output_destination::open(const char* path)
{
    // The null device stands in for a closed standard output only so that no
    // file lands on its descriptor: a name for that descriptor opens nothing.
    if (standard_output_was_closed() && platform::leads_to_standard_output(path)) {
        errno = EBADF;
        return false;
    }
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
    return true;
}

void output_destination::use_standard_output()
{
    stream_ = stdout;
    owns_stream_ = false;
    platform::use_binary_mode(stream_);
    // Whatever was printed before the picture leaves first. Writes of a page
    // and more pass the stream's buffer by.
    std::fflush(stream_);
}

bool output_destination::start_writing()
{
    if (replace_whole_ && owns_stream_) {
        if (std::FILE* beside = staged_.create(path_.c_str())) {
            // The name keeps what it holds until close; a file this run made
            // for it goes until then.
            std::fclose(stream_);
            if (!created_path_.empty()) std::remove(created_path_.c_str());
            created_path_.clear();
            stream_ = beside;
            std::setvbuf(stream_, nullptr, _IONBF, 0);
            return true;
        }
    }
    if (!owns_stream_ && standard_output_was_closed()) {
        errno = EBADF;
        return false;
    }
    return !owns_stream_ || platform::cut_to_empty(stream_);
}

void output_destination::discard(bool remove_created)
{
    if (owns_stream_) std::fclose(stream_);
    stream_ = nullptr;
    // A file replaced whole never shows under its name before it is complete,
    // not even empty.
    if ((remove_created || replace_whole_) && !created_path_.empty()) std::remove(created_path_.c_str());
    created_path_.clear();
    staged_.abandon();
}

bool output_destination::close()
{
    created_path_.clear();
    std::FILE* stream = stream_;
    stream_ = nullptr;
    const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    const bool closed = !owns_stream_ || std::fclose(stream) == 0;
    return flushed && closed && staged_.put_in_place();
}

}  // namespace pic
