#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

// A program's peak resident memory, for the tests that hold a program to a
// bound: measured by a process of its own (bench/measure.cpp), as small as a
// program is, since a child forked from the test would count the test's pages
// as its own. Only natively and without a sanitizer, whose shadow memory or an
// emulator's own would be measured too. Header-only: the measuring program's
// path is a definition of the test program that includes it.
namespace testing_support {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool memory_sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool memory_sanitized = true;
#else
inline constexpr bool memory_sanitized = false;
#endif
#else
inline constexpr bool memory_sanitized = false;
#endif

class peak_memory_test : public temp_folder_test {
   protected:
    void SetUp() override
    {
        temp_folder_test::SetUp();
        if (memory_sanitized) GTEST_SKIP() << "memory is not measured under a sanitizer";
        if (!target().emulator.empty() || target().windows)
            GTEST_SKIP() << "memory is measured natively only";
    }

    // The peak resident KiB of one run of `program`, its standard output
    // written to `out` (/dev/null by default).
    long peak_kib(const std::string& program, const std::vector<std::string>& args,
                  const std::string& out = "/dev/null")
    {
        std::vector<std::string> words{out, program};
        words.insert(words.end(), args.begin(), args.end());
        const program_result result = run(PEAK_MEMORY_PROGRAM, words);
        EXPECT_EQ(result.exit_status, 0);
        std::istringstream fields(result.out);
        double seconds = 0;
        long kib = 0;
        int status = -1;
        fields >> seconds >> kib >> status;
        EXPECT_EQ(status, 0) << result.out;
        return kib;
    }
};

}  // namespace testing_support
