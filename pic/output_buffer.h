#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace pic {

inline constexpr std::size_t output_page_bytes = std::size_t{1} << 18;

// The bytes an output made and has not yet written, and the rule for where its
// writes end: on boundaries of the file at multiples of output_page_bytes.
// Writes that start inside a page, and small ones, measured far slower than
// the reading and computing around them, so the bytes are made straight into
// this buffer and leave it in pieces that end on the boundaries.
class output_buffer {
   public:
    output_buffer() = default;
    output_buffer(output_buffer&& other) noexcept;
    output_buffer& operator=(output_buffer&&) = delete;
    output_buffer(const output_buffer&) = delete;

    // Room for a unit of `unit` bytes past a boundary, at least one byte: the
    // buffer grows to the largest unit asked for, keeping what it holds.
    void hold_units_of(std::size_t unit);

    // How many of `wanted` bytes to make next, in whole units of `unit` bytes:
    // up to the next boundary and at least one unit, so that adding them
    // leaves less than a unit past the boundary.
    std::size_t to_boundary(std::uint64_t wanted, std::size_t unit) const;
    // Where the next bytes go.
    std::span<std::uint8_t> room() const { return {storage_.get() + pending_, capacity_ - pending_}; }
    // `bytes` more were made in room(); returns how many of those held now end
    // on a boundary, the whole pages to write.
    std::size_t add(std::size_t bytes);

    // What is held, from its offset in the file on.
    std::span<const std::uint8_t> pending() const { return {storage_.get(), pending_}; }
    std::uint64_t offset() const { return offset_; }
    // The first `bytes` held were written.
    void written(std::size_t bytes);

   private:
    struct aligned_delete {
        void operator()(std::uint8_t* buffer) const;
    };

    std::unique_ptr<std::uint8_t[], aligned_delete> storage_;
    std::size_t capacity_ = 0;
    std::uint64_t offset_ = 0;  // where in the file the bytes held go
    std::size_t pending_ = 0;
};

}  // namespace pic
