#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace companions {

// The output rows that helper threads make, in any order, held until the
// calling thread writes them out in order. A slot's stamp is its row plus one
// once the row is made there; a row's slot is free once the row a ring's
// length before it is written.
class output_row_ring {
   public:
    using row_sink = std::function<void(std::span<const std::uint8_t>)>;

    // Room for `slots` rows of `row_bytes`; false, with none, where memory is
    // short. The rows are left unset: each is written before it is read.
    bool make(std::size_t slots, std::size_t row_bytes);
    std::size_t slots() const { return slots_; }

    std::uint8_t* row(std::uint32_t j) { return rows_.get() + j % slots_ * row_bytes_; }
    // Row j is in its slot, for the calling thread to write.
    void mark_made(std::uint32_t j) { stamps_[j % slots_].store(j + 1, std::memory_order_release); }
    bool made(std::uint32_t j) const { return stamps_[j % slots_].load(std::memory_order_acquire) == j + 1; }
    // Whether row j's slot is free for it.
    bool room_for(std::uint32_t j) const { return j < slots_ || written() > j - slots_; }
    std::uint32_t written() const { return written_.load(std::memory_order_acquire); }

    // The rows made from the first one not written on, up to `end`, go to
    // `sink` in runs that do not pass the ring's end; true when any went.
    bool write_made(std::uint32_t end, const row_sink& sink);

   private:
    std::size_t slots_ = 0;
    std::size_t row_bytes_ = 0;
    std::unique_ptr<std::uint8_t[]> rows_;
    std::unique_ptr<std::atomic<std::uint32_t>[]> stamps_;
    std::atomic<std::uint32_t> written_{0};
};

}  // namespace companions
