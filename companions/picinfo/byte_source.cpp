/*
 * Reads and skips within bytes held in memory, and hands out single bytes from a small refilled
 * block.
 */
#include "companions/picinfo/byte_source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace companions {

std::size_t memory_source::read(std::span<std::uint8_t> into)
{
    const std::size_t count = std::min(into.size(), bytes_.size() - at_);
    if (count > 0) std::memcpy(into.data(), bytes_.data() + at_, count);
    at_ += count;
    return count;
}

bool memory_source::skip(std::uint64_t count)
{
    // Compared with what is left, not added to at_, so a huge count cannot overflow.
    if (count > bytes_.size() - at_) {
        at_ = bytes_.size();
        return false;
    }
    at_ += static_cast<std::size_t>(count);
    return true;
}

int byte_reader::get()
{
    if (at_ == held_) {
        // The byte before stays, for unget.
        const std::size_t kept = held_ > 0 ? 1 : 0;
        if (kept) block_[0] = block_[held_ - 1];
        // A refill puts up to 255 new bytes behind the kept one.
        held_ = kept + source_.read(std::span(block_).subspan(kept));
        at_ = kept;
        if (at_ == held_) return EOF;
    }
    return block_[at_++];
}

}  // namespace companions
