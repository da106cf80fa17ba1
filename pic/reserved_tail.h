#pragma once

#include <cstdint>
#include <cstdio>

#include "pic/exit_list.h"

namespace pic {

inline constexpr std::uint64_t output_reserve_bytes = std::uint64_t{1} << 22;

// The space a file holds past the bytes written to it. Once told the file's
// complete size, it sets space aside up to output_reserve_bytes ahead of the
// writes: writing into space the file system already holds measured about a
// quarter cheaper. What lies past the bytes written is given back on every
// way the run can end (release, the exit list's walks at the run's end and on
// the terminating signals), so a file's size and blocks are only ever its
// bytes. The file's writes must be its only ones, in order, through one stream.
class reserved_tail {
   public:
    // The size of the file once every byte is written; 0 sets nothing aside.
    void expect_size(std::uint64_t complete_size) { complete_size_ = complete_size; }
    // Nothing is ever set aside: a file this run did not create may not be cut.
    void refuse() { reserving_ = false; }

    // Before the file's bytes up to `end` are written, with `written` there
    // already. Best effort: a pipe, a device or a file system without the call
    // just writes as it comes.
    void reserve_through(std::FILE* stream, std::uint64_t written, std::uint64_t end);
    // Gives back what lies past `written`, the bytes the file holds.
    void release(std::uint64_t written);

   private:
    std::uint64_t complete_size_ = 0;
    std::uint64_t reserved_ = 0;  // the end of the space set aside
    bool reserving_ = true;       // false once the file turned out unable to
    exit_entry cut_;              // listed while space may lie past the bytes written
};

}  // namespace pic
