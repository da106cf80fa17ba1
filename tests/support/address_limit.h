#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

// Runs of a program under a limit on its address space (ulimit -v), as a
// user's shell sets it.
namespace testing_support {

// Why no limit can be tried here, or nothing: a sanitizer's shadow memory or
// an emulator's own would count against it, and Windows has no such limit.
std::optional<std::string> address_limit_unavailable();

// The program's run under a limit of `kib` KiB, started by /bin/sh in `folder`.
program_result run_with_address_limit(const std::string& folder, long kib, const std::string& program,
                                      const std::vector<std::string>& args);

// The least limit, in steps of 4 MiB, under which the run succeeds; 0 when none
// up to 1 GiB does.
long least_address_limit(const std::string& folder, const std::string& program,
                         const std::vector<std::string>& args);

}  // namespace testing_support
