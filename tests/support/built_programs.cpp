// The main routine of each end-to-end test program: its tests run only where
// the programs they test were built. Against another build's folder
// (PICTOOLS_PROGRAM_DIR) that lacks one, the run says so once and is skipped,
// "png2pic was not built in FOLDER", instead of failing on a missing file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/target.h"

namespace {

using namespace testing_support;

// The first program the tests need that the folder lacks, or none.
std::string missing_program()
{
    const test_target& on = target();
    if (on.program_dir.empty()) return {};
    std::istringstream names(PICTOOLS_TESTED_PROGRAMS);
    for (std::string name; names >> name;) {
        if (!std::filesystem::exists(on.program_dir / program_file_name(name))) return name;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const std::string missing = missing_program();
    // Listing the tests, as the build does, needs no program.
    if (!missing.empty() && !GTEST_FLAG_GET(list_tests)) {
        // The words ctest takes for a skip, and the reason make test's summary shows.
        std::printf("skipped: %s was not built in %s\n[  SKIPPED ] every test of this program\n", missing.c_str(),
                    target().program_dir.string().c_str());
        return 0;
    }
    return RUN_ALL_TESTS();
}
