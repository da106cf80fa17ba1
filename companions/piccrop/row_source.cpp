/*
 * Serves picture rows out of one reused block, refilling it when a row beyond it is asked for.
 * next_ follows the stream's position in rows, while block_first_ and block_rows_ say which rows
 * the block holds. A short read is only noted in cut_, and ends the run when more rows are needed
 * or at finish().
 */
#include "companions/piccrop/row_source.h"

#include <algorithm>
#include <cerrno>

#include "companions/formats/picture_input.h"
#include "filters/file_messages.h"
#include "pic/checked_io.h"
#include "pic/platform.h"
#include "pic/run.h"

namespace companions {

namespace {

// Source rows are read a block of about this many bytes at a time.
constexpr std::size_t block_bytes = std::size_t{1} << 18;

}  // namespace

// Rows wider than the block size still get room for one, and rows of 300 bytes get 873. A row of
// no bytes is given a capacity of 1 to avoid dividing by zero.
row_source::row_source(const char* program, std::string name, std::FILE* in, std::size_t row_bytes,
                       std::uint32_t height, bool stored)
    : program_(program),
      name_(std::move(name)),
      in_(in),
      row_bytes_(row_bytes),
      height_(height),
      stored_(stored),
      block_capacity_(row_bytes == 0 ? 1 : std::max<std::size_t>(1, block_bytes / row_bytes))
{
    block_.resize(block_capacity_ * row_bytes_);
}

std::span<const std::uint8_t> row_source::row(std::uint32_t y)
{
    if (y >= block_first_ + block_rows_) {
        fail_if_cut();
        pass_over(y - next_);
        read_into_block(std::min<std::size_t>(block_capacity_, height_ - y));
        // A short read may still have brought row y; only if it did not does the run end here.
        if (y >= block_first_ + block_rows_) fail_if_cut();
    }
    // The span points into the block, so it holds only until the next call that refills it.
    return std::span(block_).subspan((y - block_first_) * row_bytes_, row_bytes_);
}

void row_source::finish()
{
    fail_if_cut();
    if (!stored_) pass_over(height_ - next_);
}

void row_source::pass_over(std::uint64_t rows)
{
    // The held rows are given up first, because reading past rows overwrites the same memory.
    block_rows_ = 0;
    if (rows == 0 || row_bytes_ == 0) return;
    if (stored_) {
        errno = 0;
        const int error = pic::platform::seek_forward(in_, rows * row_bytes_);
        if (error != 0) pic::fail_keeping_written(program_, filters::short_input(name_, error).c_str());
        next_ += static_cast<std::uint32_t>(rows);
        block_first_ = next_;
        return;
    }
    while (rows > 0) {
        const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(rows, block_capacity_));
        read_into_block(part);
        fail_if_cut();
        rows -= part;
    }
    block_rows_ = 0;
    block_first_ = next_;
}

void row_source::read_into_block(std::size_t rows)
{
    const std::span<std::uint8_t> into = std::span(block_).first(rows * row_bytes_);
    const pic::read_result read = pic::read_bytes(in_, into);
    block_first_ = next_;
    // Only whole rows count: 700 bytes of 300-byte rows give 2. Rows of no bytes all count as
    // read, which also avoids dividing by zero.
    block_rows_ = row_bytes_ == 0 ? rows : read.bytes / row_bytes_;
    next_ += static_cast<std::uint32_t>(block_rows_);
    if (read.bytes < into.size()) cut_ = read;
}

void row_source::fail_if_cut() const
{
    if (cut_) pic::fail_keeping_written(program_, filters::short_input(name_, cut_->error).c_str());
}

}  // namespace companions
