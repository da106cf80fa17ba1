#include "pic/aligned_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pic/checked_io.h"

namespace pic {

namespace {

// Best effort: a pipe, a device or a file system without the call just writes
// as it comes.
void reserve_through(aligned_output& output, std::uint64_t end)
{
    if (!output.reserving || end <= output.reserved) return;
    const std::uint64_t until = std::min(end + output_reserve_bytes, output.complete_size);
    if (until < end) return;
    if (fallocate(fileno(output.stream), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(output.reserved),
                  static_cast<off_t>(until - output.reserved)) == 0) {
        output.reserved = until;
        return;
    }
    output.reserving = false;
    // A full disk may have set part of it aside all the same.
    if (errno == ENOSPC) output.reserved = until;
}

// Our writes are the file's only ones and go in order, so it ends where the
// stream stands, also after a write that failed part way: truncating it there
// drops only the spare space, never a byte written.
void release_reserved(aligned_output& output)
{
    if (output.reserved <= output.offset) return;
    const int descriptor = fileno(output.stream);
    const off_t end = lseek(descriptor, 0, SEEK_CUR);
    if (end < 0) return;
    output.reserved = static_cast<std::uint64_t>(end);
    // Should it fail, the file keeps spare space but its bytes are all there.
    if (ftruncate(descriptor, end) != 0) return;
}

}  // namespace

aligned_output start_aligned_output(std::FILE* stream, std::span<std::uint8_t> buffer, std::uint64_t offset)
{
    return {stream, buffer, offset, 0, 0, offset, true};
}

void expect_output_size(aligned_output& output, std::uint64_t complete_size)
{
    output.complete_size = complete_size;
}

std::size_t bytes_to_boundary(const aligned_output& output, std::size_t wanted, std::size_t unit)
{
    const std::uint64_t end = output.offset + output.pending;
    const auto to_boundary = static_cast<std::size_t>(output_page_bytes - end % output_page_bytes);
    const std::size_t whole_units = std::min(wanted, to_boundary) / unit * unit;
    return whole_units > 0 ? whole_units : std::min(wanted, unit);
}

std::span<std::uint8_t> output_room(const aligned_output& output)
{
    return output.buffer.subspan(output.pending);
}

bool commit_output(aligned_output& output, std::size_t bytes)
{
    output.pending += bytes;
    const std::uint64_t end = output.offset + output.pending;
    const std::size_t tail = static_cast<std::size_t>(end % output_page_bytes);
    if (output.pending <= tail) return true;
    const std::size_t whole = output.pending - tail;
    reserve_through(output, output.offset + whole);
    if (!write_fully(output.stream, output.buffer.first(whole))) {
        release_reserved(output);
        return false;
    }
    std::memmove(output.buffer.data(), output.buffer.data() + whole, tail);
    output.offset += whole;
    output.pending = tail;
    return true;
}

bool drain_output(aligned_output& output)
{
    const bool written = write_fully(output.stream, output.buffer.first(output.pending));
    if (written) {
        output.offset += output.pending;
        output.pending = 0;
    }
    release_reserved(output);
    return written;
}

}  // namespace pic
