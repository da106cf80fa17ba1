#pragma once

#include <cstdint>
#include <span>

// A file's bytes from its start, as the header readers take them: in order,
// with stretches passed over, so that a header of any length is read in fixed
// memory and a file's pixels are never read for it.
namespace companions {

class byte_source {
   public:
    virtual ~byte_source() = default;
    // Up to into.size() bytes; fewer only where the data ends (or a read failed).
    virtual std::size_t read(std::span<std::uint8_t> into) = 0;
    // Passes over `count` bytes; false when the data ends first.
    virtual bool skip(std::uint64_t count) = 0;
};

// The bytes of a file held in memory.
class memory_source final : public byte_source {
   public:
    explicit memory_source(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t read(std::span<std::uint8_t> into) override;
    bool skip(std::uint64_t count) override;

   private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Reads a byte at a time, for headers of text (netpbm's): a block is read from
// the source at once, and one byte can be given back.
class byte_reader {
   public:
    explicit byte_reader(byte_source& source) : source_(source) {}
    // The next byte, EOF at the end.
    int get();
    void unget() { --at_; }

   private:
    byte_source& source_;
    std::uint8_t block_[256];
    std::size_t at_ = 0;
    std::size_t held_ = 0;
};

}  // namespace companions
