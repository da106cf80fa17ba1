/*
 * Hands out one run of bytes from two places: a kept copy of the stream's start, then the stream
 * itself, which must stand just after those bytes. consumed_ is both the position in the whole run
 * and the index into the copy, so reading and skipping both advance it. A short read or a false
 * skip means the data ended or the system failed, and error_ tells which.
 */
#include "companions/picinfo/file_source.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "pic/checked_io.h"
#include "pic/platform.h"

namespace companions {

file_source::file_source(std::FILE* stream, std::span<const std::uint8_t> first,
                         std::optional<std::uint64_t> stored_size)
    : stream_(stream), first_(first.begin(), first.end()), stored_size_(stored_size)
{
}

std::size_t file_source::read(std::span<std::uint8_t> into)
{
    std::size_t count = 0;
    if (into.empty()) return 0;
    if (consumed_ < first_.size()) {
        count = std::min(into.size(), first_.size() - static_cast<std::size_t>(consumed_));
        std::memcpy(into.data(), first_.data() + consumed_, count);
    }
    if (count < into.size() && error_ == 0) {
        const pic::read_result read = pic::read_bytes(stream_, into.subspan(count));
        count += read.bytes;
        error_ = read.error;
    }
    consumed_ += count;
    return count;
}

bool file_source::skip(std::uint64_t count)
{
    const std::uint64_t from_first =
        std::min<std::uint64_t>(count, first_.size() - std::min<std::uint64_t>(consumed_, first_.size()));
    consumed_ += from_first;
    count -= from_first;
    if (stored_size_) {
        // Seeking can pass a file's end unnoticed, so the step is held to what the stored size
        // leaves: at 90 of 100 bytes, a skip of 20 moves 10 and returns false.
        const std::uint64_t left = *stored_size_ - std::min(consumed_, *stored_size_);
        const std::uint64_t step_total = std::min(count, left);
        errno = 0;
        if (const int error = pic::platform::seek_forward(stream_, step_total); error != 0) {
            error_ = error;
            return false;
        }
        consumed_ += step_total;
        return step_total == count;
    }
    std::array<std::uint8_t, 1 << 14> block;
    while (count > 0) {
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(count, block.size()));
        const std::size_t got = read(std::span(block).first(part));
        if (got < part) return false;
        count -= got;
    }
    return true;
}

}  // namespace companions
