#include "tests/support/target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>
#include <string_view>

namespace testing_support {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::vector<std::string> words(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> split;
    for (std::string word; stream >> word;) split.push_back(word);
    return split;
}

test_target target_from_environment()
{
    test_target found;
    found.program_dir = environment("PICTOOLS_PROGRAM_DIR");
    found.emulator = words(environment("PICTOOLS_EMULATOR"));
    found.windows = environment("PICTOOLS_TARGET_SYSTEM") == "windows";
    return found;
}

// By "suite.test" name, as the test runner lists them.
constexpr std::array<std::string_view, 12> posix_only_tests{
    // inode links: hard and symbolic links made by the tests
    "wmerge_files.refuses_a_link_to_an_input_as_out_picture",
    "maskcomp_files.refuses_an_input_as_out_picture",
    "converter_files.an_output_that_is_a_link_to_the_input_is_refused",
    // the full-disk device /dev/full
    "wmerge_files.reports_a_full_disk",
    "maskcomp_files.reports_a_full_disk",
    "converter_files.an_output_on_a_full_disk_is_reported",
    "awkward_files.unwritable_out_pictures",
    "ppm_files.pic2ppm_failures",
    "ppm_files.ppm2pic_refusals",
    // file names that are bytes, not characters
    "awkward_files.names_with_spaces_percent_signs_and_other_bytes",
    "",
    "",
};

}  // namespace

const test_target& target()
{
    static const test_target found = target_from_environment();
    return found;
}

std::filesystem::path target_program(const std::filesystem::path& built)
{
    const test_target& on = target();
    if (on.program_dir.empty()) return built;
    return on.program_dir / program_file_name(built.stem().string());
}

std::string program_file_name(const std::string& program)
{
    return target().windows ? program + ".exe" : program;
}

bool posix_only_test_on_windows()
{
    if (!target().windows) return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return false;
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    return std::find(posix_only_tests.begin(), posix_only_tests.end(), name) != posix_only_tests.end();
}

bool tools_installed(const std::vector<std::string>& commands, const std::string& package)
{
    for (const std::string& command : commands) {
        if (std::system(("command -v '" + command + "' >/dev/null 2>&1").c_str()) == 0) continue;
        if (environment("CI") == "true") {
            ADD_FAILURE() << command << " is missing under CI=true (apt-get install " << package << ")";
        }
        return false;
    }
    return true;
}

}  // namespace testing_support
