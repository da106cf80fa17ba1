#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace testing_support {

// Where a run's standard streams go: a file of the run's folder, opened as it
// stands (standard output and error appending, as ">>" does), or a path
// outside it such as /dev/full. Empty is /dev/null.
struct redirection {
    std::string in;
    std::string out;
    std::string err;
};

// Runs program in folder with its streams so; how it ended.
ending run_redirected(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& folder, const redirection& streams);

}  // namespace testing_support
