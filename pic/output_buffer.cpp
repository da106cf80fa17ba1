/*
 * Keeps unwritten bytes at the front of one aligned block and reckons page boundaries from the
 * file position offset_ + pending_; callers size a piece with to_boundary, fill it, count it with
 * add and drop what they wrote with written.
 */
#include "pic/output_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace pic {

namespace {

constexpr std::align_val_t buffer_alignment{64};

}  // namespace

void output_buffer::aligned_delete::operator()(std::uint8_t* buffer) const
{
    ::operator delete[](buffer, buffer_alignment);
}

output_buffer::output_buffer(output_buffer&& other) noexcept
    : storage_(std::move(other.storage_)),
      capacity_(std::exchange(other.capacity_, 0)),
      offset_(std::exchange(other.offset_, 0)),
      pending_(std::exchange(other.pending_, 0))
{
}

void output_buffer::hold_units_of(std::size_t unit)
{
    // Enough while whole pages are written as add reports them: less than a page then stays held,
    // and only a single unit may cross the boundary.
    const std::size_t needed = output_page_bytes + std::max<std::size_t>(unit, 1);
    if (needed <= capacity_) return;
    std::unique_ptr<std::uint8_t[], aligned_delete> grown(
        static_cast<std::uint8_t*>(::operator new[](needed, buffer_alignment)));
    if (pending_ > 0) std::memcpy(grown.get(), storage_.get(), pending_);
    storage_ = std::move(grown);
    capacity_ = needed;
}

std::size_t output_buffer::to_boundary(std::uint64_t wanted, std::size_t unit) const
{
    const std::uint64_t end = offset_ + pending_;
    const std::uint64_t boundary_distance = output_page_bytes - end % output_page_bytes;
    const auto whole_units = static_cast<std::size_t>(std::min(wanted, boundary_distance) / unit * unit);
    // With 3 bytes to the boundary and a unit of 5, no whole unit fits, so one crosses it by 2.
    return whole_units > 0 ? whole_units : static_cast<std::size_t>(std::min<std::uint64_t>(wanted, unit));
}

std::size_t output_buffer::add(std::size_t bytes)
{
    pending_ += bytes;
    const std::uint64_t end = offset_ + pending_;
    const auto tail = static_cast<std::size_t>(end % output_page_bytes);
    // At offset 100 with 50 held, the tail is 150: no boundary was reached, so 0.
    return pending_ > tail ? pending_ - tail : 0;
}

void output_buffer::written(std::size_t bytes)
{
    // The ranges can overlap, which memcpy does not allow.
    std::memmove(storage_.get(), storage_.get() + bytes, pending_ - bytes);
    offset_ += bytes;
    pending_ -= bytes;
}

}  // namespace pic
