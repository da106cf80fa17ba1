#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "companions/picinfo/byte_source.h"

namespace companions {

// A stream's bytes for the header readers, once its first bytes were read to
// tell its format: those come again first. A stored file of a known size is
// passed over by seeking; any other stream is read through, in fixed memory.
class file_source final : public byte_source {
   public:
    file_source(std::FILE* stream, std::span<const std::uint8_t> first,
                std::optional<std::uint64_t> stored_size);

    std::size_t read(std::span<std::uint8_t> into) override;
    bool skip(std::uint64_t count) override;

    // The bytes read or passed over so far, the first ones included.
    std::uint64_t consumed() const { return consumed_; }
    // The system's error number of a read or seek that failed, else 0.
    int error() const { return error_; }

   private:
    std::FILE* stream_;
    std::vector<std::uint8_t> first_;
    std::optional<std::uint64_t> stored_size_;
    std::uint64_t consumed_ = 0;
    int error_ = 0;
};

}  // namespace companions
