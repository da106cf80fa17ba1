/*
 * Checks how a program reports input that opens but cannot be read: exit status 1, an exact
 * message and no output file. It tries an input given by name, then standard input given as "-".
 */
#include "tests/support/read_errors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/run_program.h"

namespace testing_support {

void expect_read_errors_said(const std::filesystem::path& program, const std::filesystem::path& folder,
                             const std::vector<std::string>& arguments)
{
    const std::string name = program.filename().string();
    const auto with_names = [&arguments](const char* input) {
        std::vector<std::string> words = arguments;
        words.insert(words.end(), {input, "out"});
        return words;
    };
    // Linux opens this file, but a read at offset 0 fails because nothing is mapped at that
    // address. Systems without it skip this half.
    if (std::filesystem::exists("/proc/self/mem")) {
        const program_result by_name = run_program(program, with_names("/proc/self/mem"), {.folder = folder});
        EXPECT_EQ(by_name.exit_status, 1) << name;
        EXPECT_EQ(by_name.err, name + ": cannot read /proc/self/mem: Input/output error\n");
        EXPECT_FALSE(std::filesystem::exists(folder / "out")) << name;
    }
    // A folder can be opened for reading, but read() on it fails with "Is a directory"; it becomes
    // the program's descriptor 0.
    const int a_folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(a_folder, 0);
    program_options options{.folder = folder};
    options.descriptors[0] = a_folder;
    const program_result folder_as_input = run_program(program, with_names("-"), options);
    close(a_folder);
    EXPECT_EQ(folder_as_input.exit_status, 1) << name;
    EXPECT_EQ(folder_as_input.err, name + ": cannot read standard input: Is a directory\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "out")) << name;
}

}  // namespace testing_support
