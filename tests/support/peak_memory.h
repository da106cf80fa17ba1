#pragma once

// A program's peak resident memory, measured by the kernel for the child
// alone: by a process of its own, as small as a program is, since a child
// forked from the test would count the test's pages as its own. The test
// program that includes this defines PEAK_MEMORY_PROGRAM.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sanitized_build.h"
#include "tests/support/temp_folder.h"

namespace testing_support {

class peak_memory_test : public temp_folder_test {
   protected:
    void SetUp() override
    {
        temp_folder_test::SetUp();
        // A sanitizer's shadow memory or an emulator's own would be measured too.
        if (programs_sanitized()) GTEST_SKIP() << "memory is not measured under a sanitizer";
        if (!target().emulator.empty() || target().windows)
            GTEST_SKIP() << "memory is measured natively only";
    }

    // The peak resident KiB of one run, its output thrown away.
    long peak_kib(const std::string& program, const std::vector<std::string>& args)
    {
        std::vector<std::string> words{"/dev/null", program};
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
