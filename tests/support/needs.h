#pragma once

#include <gtest/gtest.h>

#include <string>

// What a test needs of the machine beyond the programs under test: a peer
// tool, a pseudo-terminal. Where it is missing the test skips, saying what
// brings it, except under CI=true: CI installs everything, so there the test
// fails and no machine can pass by skipping.
namespace testing_support {

// The line that says a tool is missing and which package brings it, or empty
// when it is on PATH.
std::string missing_tool(const std::string& tool, const std::string& package);

// Whether a missing need fails the test (CI=true) rather than skipping it.
bool needs_are_required();

}  // namespace testing_support

// Ends the test (set-up or body) when `missing` is a line that says what is
// missing: a failure under CI=true, a skip elsewhere.
#define NEEDS(missing)                                                          \
    do {                                                                        \
        const std::string missing_need_ = (missing);                            \
        if (!missing_need_.empty()) {                                           \
            if (testing_support::needs_are_required()) FAIL() << missing_need_; \
            GTEST_SKIP() << missing_need_;                                      \
        }                                                                       \
    } while (false)

#define NEEDS_TOOL(tool, package) NEEDS(testing_support::missing_tool(tool, package))
