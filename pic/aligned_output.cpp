#include "pic/aligned_output.h"

#include <algorithm>
#include <cstring>

#include "pic/checked_io.h"

namespace pic {

aligned_output start_aligned_output(std::FILE* stream, std::span<std::uint8_t> buffer, std::uint64_t offset)
{
    return {stream, buffer, offset, 0};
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
    if (!write_fully(output.stream, output.buffer.first(whole))) return false;
    std::memmove(output.buffer.data(), output.buffer.data() + whole, tail);
    output.offset += whole;
    output.pending = tail;
    return true;
}

bool drain_output(aligned_output& output)
{
    if (!write_fully(output.stream, output.buffer.first(output.pending))) return false;
    output.offset += output.pending;
    output.pending = 0;
    return true;
}

}  // namespace pic
