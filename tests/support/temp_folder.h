#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/pictures.h"
#include "tests/support/run_program.h"
#include "tests/support/target.h"

namespace testing_support {

// A command line a program refuses, and all it prints on standard error then.
struct refused_run {
    std::vector<std::string> args;
    std::string err;
};

// Each test runs the programs in a fresh folder of its own, removed afterwards.
class temp_folder_test : public ::testing::Test {
   protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path path(const std::string& name) const { return folder_ / name; }
    void put(const std::string& name, const bytes& content) const { write_file(path(name), content); }
    bytes get(const std::string& name) const { return read_file(path(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
    // Every name in the folder, the hidden ones included, sorted: what a run left behind.
    std::vector<std::string> names() const;
    // A combining or companion program's run: status 1 and exactly `err` on
    // standard error, or status 0 and nothing printed when err is empty; out.pic
    // afterwards as `out` says, or absent.
    void expect_run(const program_result& result, const std::string& err,
                    const std::optional<bytes>& out) const;
    // Runs `program` on each command line: status 1, nothing on standard
    // output and exactly its `err` on standard error.
    void expect_refused(const std::string& program, const std::vector<refused_run>& runs) const;

    // Runs program in the folder (options.folder is filled in).
    program_result run(const std::filesystem::path& program, const std::vector<std::string>& args,
                       program_options options = {}) const
    {
        options.folder = folder_;
        return run_program(program, args, options);
    }

    std::filesystem::path folder_;
};

// For tests that only a POSIX system can have (closed descriptors, signals,
// space set aside ahead of the writes, pipes as files, names that are bytes,
// terminals): they skip on a Windows target, and only there. A fixture derives
// from posix_only<its base>.
template <class fixture = temp_folder_test>
class posix_only : public fixture {
   protected:
    void SetUp() override
    {
        fixture::SetUp();
        if (target().windows) GTEST_SKIP() << "only a POSIX system has what this test needs";
    }
};

}  // namespace testing_support
