#pragma once

// For the output type's tests: a file of their own, and an output whose
// failure report throws instead of ending the process.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>

#include "pic/output_file.h"
#include "tests/support/pictures.h"

namespace testing_support {

// A file of its own in the temporary folder, removed afterwards. Its name is
// random: the same test may run at once in several builds on one machine.
struct scratch_file {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("output_file_test_" + std::to_string(std::random_device()()) + "_" + std::to_string(next++));
    ~scratch_file()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    bytes content() const { return read_file(path); }
    static inline int next = 0;
};

struct write_failed {};
inline pic::output_file::failure_report throw_on_failure()
{
    return [](const pic::output_file&) { throw write_failed{}; };
}

// Produces `sizes` bytes in turn of a counting pattern, each size in one
// piece; returns what was produced.
bytes commit_pattern(pic::output_file& out, std::initializer_list<std::size_t> sizes);

}  // namespace testing_support
