#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pic/checked_io.h"

namespace companions {

// A picture's rows as a window needs them, in order, read a block at a time
// into fixed memory. The rows before the ones asked for are passed over:
// sought past in a stored file, read through from a pipe. A read that fails
// or ends early ends the run once a row it did not give is wanted, keeping
// what was written (the whole rows read before it still serve), with the
// system's reason or "NAME is truncated".
class row_source {
   public:
    // `stored`: the stream is a plain file known to hold every row.
    row_source(const char* program, std::string name, std::FILE* in, std::size_t row_bytes,
               std::uint32_t height, bool stored);

    // Row y, at or after every row asked for before.
    std::span<const std::uint8_t> row(std::uint32_t y);
    // Reads a pipe through to its end: a cut shows, and what writes into the
    // pipe is not left writing into a closed one.
    void finish();

   private:
    void pass_over(std::uint64_t rows);
    void read_into_block(std::size_t rows);
    void fail_if_cut() const;

    const char* program_;
    std::string name_;
    std::FILE* in_;
    std::size_t row_bytes_;
    std::uint32_t height_;
    bool stored_;
    std::vector<std::uint8_t> block_;
    std::size_t block_capacity_;           // rows
    std::uint32_t block_first_ = 0;        // the row at the block's start
    std::size_t block_rows_ = 0;           // rows the block holds
    std::uint32_t next_ = 0;               // the next row the stream gives
    std::optional<pic::read_result> cut_;  // the read that fell short
};

}  // namespace companions
