#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Runs a companion on inputs whose reads fail, in `folder`: /proc/self/mem
// by name (reading its first page fails with EIO; skipped where there is
// none) and a folder as standard input (EISDIR). Each must give status 1, the
// one line "<name>: cannot read NAME: REASON" and no out file. `arguments`
// come before the names (picscale's size).
void expect_read_errors_said(const std::filesystem::path& program, const std::filesystem::path& folder,
                             const std::vector<std::string>& arguments = {});

}  // namespace testing_support
