#pragma once

#include <cstdint>
#include <functional>

#include "companions/picscale/helper_crew.h"
#include "companions/picscale/output_row_ring.h"

namespace companions {

// The calling thread's side of a ring that helpers fill from source rows they
// read where they lie: the rows go out in order as they are made, and once a
// helper finds a source row short, only the output rows that the whole source
// rows before it complete. Rows written before that stay written.
class ring_writer {
   public:
    // complete(n): the output rows that the first n source rows complete.
    using rows_completed = std::function<std::uint32_t(std::uint32_t source_rows)>;

    ring_writer(output_row_ring& ring, helper_crew& crew, std::uint32_t output_rows, std::uint32_t source_rows,
                rows_completed complete);

    // Writes the rows made so far; true when any went, or when fewer rows are
    // now to be written.
    bool write_made(const output_row_ring::row_sink& sink);
    // Sleeps until the next row to write is made or a source row is found short.
    void wait_for_rows();
    // Writes every row still to be written, sleeping while the next is not made.
    void write_rest(const output_row_ring::row_sink& sink);

    bool source_short() const { return whole_seen_ < source_rows_; }
    std::uint32_t rows_to_write() const { return to_write_; }

   private:
    output_row_ring& ring_;
    helper_crew& crew_;
    std::uint32_t source_rows_;
    rows_completed complete_;
    std::uint32_t to_write_;
    std::uint32_t whole_seen_;
};

}  // namespace companions
