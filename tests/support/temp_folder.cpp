/*
 * Gives each test a private folder to run programs in, and checks what a run printed and left
 * there. SetUp makes the folder whose path the other methods build on, and TearDown removes it
 * with its contents.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <stdexcept>

namespace testing_support {

void temp_folder_test::SetUp()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pictools-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so the path is known only after
    // the call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
}

void temp_folder_test::TearDown()
{
    // Taking an error code keeps remove_all from throwing, so a failed clean-up does not fail the
    // test.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> temp_folder_test::names() const
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

void temp_folder_test::expect_run(const program_result& result, const std::string& err,
                                  const std::optional<bytes>& out) const
{
    EXPECT_EQ(result.exit_status, err.empty() ? 0 : 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, err);
    // Fatal, so that a missing out.pic is not read below.
    ASSERT_EQ(exists("out.pic"), out.has_value());
    if (out) {
        EXPECT_EQ(get("out.pic"), *out);
    }
}

void temp_folder_test::expect_refused(const std::string& program, const std::vector<refused_run>& runs) const
{
    for (const auto& [args, err] : runs) {
        std::string words;
        for (const std::string& arg : args) words += " " + arg;
        SCOPED_TRACE(std::filesystem::path(program).filename().string() + words);
        const program_result result = run(program, args);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, err);
    }
}

}  // namespace testing_support
