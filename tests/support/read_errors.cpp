#include "tests/support/read_errors.h"

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace testing_support {

void expect_read_errors_said(const std::filesystem::path& program, const std::filesystem::path& folder)
{
    const std::string name = program.filename().string();
    if (std::filesystem::exists("/proc/self/mem")) {
        const program_result by_name = run_program(program, {"/proc/self/mem", "out"}, folder);
        EXPECT_EQ(by_name.exit_status, 1) << name;
        EXPECT_EQ(by_name.err, name + ": cannot read /proc/self/mem: Input/output error\n");
        EXPECT_FALSE(std::filesystem::exists(folder / "out")) << name;
    }
    std::filesystem::create_directories(folder / "a_folder");
    const program_result folder_piped =
        run_program("/bin/sh", {"-c", "exec \"$0\" - out < a_folder", program.string()}, folder);
    EXPECT_EQ(folder_piped.exit_status, 1) << name;
    EXPECT_EQ(folder_piped.err, name + ": cannot read standard input: Is a directory\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "out")) << name;
}

}  // namespace testing_support
