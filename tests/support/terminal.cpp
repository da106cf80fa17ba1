/*
 * Opens a pseudo-terminal and runs programs with it as their standard input and output, to check
 * how they behave for a user at a terminal. A failed opening is not thrown but kept as a negative
 * screen, which missing() turns into a message.
 */
#include "tests/support/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace testing_support {

pseudo_terminal::pseudo_terminal()
{
    // O_NOCTTY, here and below, keeps the terminal from becoming the controlling terminal of the
    // test process.
    controller = posix_openpt(O_RDWR | O_NOCTTY);
    // The other end can be opened only after grantpt and unlockpt; on failure screen stays -1.
    if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) return;
    name = ptsname(controller);
    screen = open(name.c_str(), O_RDWR | O_NOCTTY);
}

pseudo_terminal::~pseudo_terminal()
{
    // Each end is tested by itself, since the constructor can stop with only the controller open.
    if (screen >= 0) close(screen);
    if (controller >= 0) close(controller);
}

std::string pseudo_terminal::missing() const
{
    if (screen >= 0) return {};
    return "a pseudo-terminal is missing: mount devpts on /dev/pts (mount -t devpts devpts /dev/pts)";
}

program_result run_on_terminal(const pseudo_terminal& terminal, const std::filesystem::path& program,
                               const std::vector<std::string>& args, const std::filesystem::path& folder)
{
    // Standard error through a pipe of the run's, standard output on the
    // terminal as a user's would be.
    program_options options;
    options.folder = folder;
    options.descriptors = {terminal.screen, terminal.screen, inherited_descriptor};
    return run_program(program, args, options);
}

void expect_refused_on_terminal(const pseudo_terminal& terminal, const std::vector<terminal_run>& runs,
                                const std::filesystem::path& folder, const std::string& refusal)
{
    for (const auto& [program, args] : runs) {
        const std::string name = std::filesystem::path(program).filename().string();
        std::string words;
        for (const std::string& arg : args) words += " " + arg;
        SCOPED_TRACE(name + words);
        const program_result result = run_on_terminal(terminal, program, args, folder);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.err, name + ": " + refusal + "\n");
        // The runs share one folder, so an out.pic left by one also fails those after it.
        EXPECT_FALSE(std::filesystem::exists(folder / "out.pic"));
    }
}

}  // namespace testing_support
