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

// Each test runs the programs in a fresh folder of its own, removed afterwards.
class temp_folder_test : public ::testing::Test {
   protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path path(const std::string& name) const { return folder_ / name; }
    void put(const std::string& name, const bytes& content) const { write_file(path(name), content); }
    bytes get(const std::string& name) const { return read_file(path(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
    // A combining or companion program's run: status 1 and exactly `err` on
    // standard error, or status 0 and nothing printed when err is empty; out.pic
    // afterwards as `out` says, or absent.
    void expect_run(const program_result& result, const std::string& err,
                    const std::optional<bytes>& out) const;

    program_result run(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const std::string& invocation_name = {}) const
    {
        return run_program(program, args, folder_, invocation_name);
    }

    std::filesystem::path folder_;
};

}  // namespace testing_support
