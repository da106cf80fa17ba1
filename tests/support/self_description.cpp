/*
 * Checks what a program says of itself, with a described_program row as the parameter. The tests
 * run the row's program through the fixture and compare status, output and error with the row's
 * texts.
 */
#include "tests/support/self_description.h"

#include "tests/support/programs.h"

namespace testing_support {

// GoogleTest finds this by its name and shows the row's name for a parameter, not its raw bytes.
void PrintTo(const described_program& c, std::ostream* os)
{
    *os << c.name;
}

TEST_P(self_description, help_prints_the_usage_line_first_and_succeeds)
{
    const program_result result = run(GetParam().program, {"--help"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    // Strictly longer, so help that is nothing but the usage line fails.
    ASSERT_GT(result.out.size(), GetParam().usage_line.size());
    EXPECT_EQ(result.out.substr(0, GetParam().usage_line.size()), GetParam().usage_line);
    if (!GetParam().also_says.empty()) {
        EXPECT_NE(result.out.find(GetParam().also_says), std::string::npos) << result.out;
    }
}

TEST_P(self_description, version_names_the_program_and_the_version)
{
    const program_result result = run(GetParam().program, {"--version"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, std::string(GetParam().name) + " (pictools) " + version + "\n");
}

// Only alone: with other arguments the words are what they always were.
TEST_P(self_description, help_among_other_arguments_is_no_request)
{
    const program_result result = run(GetParam().program, {"--help", "a", "b", "c", "d", "e"});
    EXPECT_EQ(result.exit_status, 1);
    // Nothing is put between usage_line and the name, so usage_line has to carry its own line end.
    EXPECT_EQ(result.err, GetParam().usage_line + GetParam().name + ": " + GetParam().among_others + "\n");
}

}  // namespace testing_support
