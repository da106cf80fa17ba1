/*
 * Runs one table row of a converter test from start to end: it fills the temporary folder, runs
 * the program, then compares status, output and files with the row. The two progress helpers build
 * expected text for rows to use.
 */
#include "tests/support/converter_cases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace converter_tests {

using namespace testing_support;

std::string rgb_progress(const std::string& base)
{
    return rgb_title + "Reading PIC " + base + ".pic\nWriting " + base + " (.R8 .G8 .B8)\n";
}

std::string raw_progress(const std::string& base)
{
    return raw_title + "Reading PIC " + base + ".pic\nWriting RAW " + base + ".raw\n";
}

void PrintTo(const converter_case& c, std::ostream* os)
{
    *os << c.title;
}

// Here, once: GoogleTest runs it over every file's INSTANTIATE_TEST_SUITE_P.
TEST_P(converter_run, exit_status_messages_and_files)
{
    const converter_case& c = GetParam();
    // Folders come before inputs, so that an input can be named inside one.
    for (const std::string& folder : c.folders) std::filesystem::create_directories(path(folder));
    for (const auto& [name, content] : c.inputs) put(name, content);
    const program_result result = run(c.program, c.args, {.invocation_name = c.invocation_name});
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(result.out, c.out);
    // Rows that expect a failure are held to this too: their message belongs in `out`.
    EXPECT_EQ(result.err, "");
    for (const auto& [name, content] : c.inputs)
        EXPECT_EQ(get(name), content) << "input " << name << " changed";
    for (const auto& [name, content] : c.outputs) {
        ASSERT_TRUE(exists(name)) << name;
        EXPECT_EQ(get(name), content) << name;
    }
    // With every named file checked above, an equal count leaves no room for an unnamed one.
    // Folders are not counted.
    std::size_t regular_files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
        regular_files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(regular_files, c.inputs.size() + c.outputs.size()) << "unexpected files left behind";
}

}  // namespace converter_tests
