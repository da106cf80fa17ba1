#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "tests/support/temp_folder.h"

namespace testing_support {

// A decoding companion on a damaged or cut file: it fails with one line and
// makes up nothing. A named out picture, replaced whole, is not made; on
// standard output only whole rows of the picture the intact file gives stay
// written.
class damaged_file_test : public temp_folder_test {
   protected:
    // `program` on the folder's `input`, into out.pic and onto standard
    // output: both fail with `err`, and out.pic is not made. Returns what
    // standard output got.
    bytes expect_both_runs_fail(const std::string& program, const std::string& input,
                                const std::string& err) const;
    // `out` holds whole rows of `intact` (a header and rows of `row_bytes`),
    // fewer than `below` bytes.
    void expect_whole_rows(const bytes& out, const bytes& intact, std::size_t row_bytes,
                           std::size_t below) const;
    // `program input out.pic` with `input` holding every cut of `file` short of
    // whole: each fails with err(length); an out.pic it leaves holds whole rows
    // of `intact` only.
    void expect_every_cut_fails(const std::string& program, const std::string& input, const bytes& file,
                                const bytes& intact, std::size_t row_bytes,
                                const std::function<std::string(std::size_t)>& err) const;
};

}  // namespace testing_support
