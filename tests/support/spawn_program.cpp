/*
 * Starts a program by fork and exec with chosen descriptors, and reports how it ended. launch
 * gives back a pid that the caller has to pass to wait_for, or the ended child stays a zombie.
 * run_on_terminal joins the two on a pseudo_terminal's screen end.
 */
#include "tests/support/spawn_program.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/target.h"

namespace testing_support {

pid_t launch(const std::filesystem::path& program, const std::vector<std::string>& args,
             const std::filesystem::path& folder, const launch_options& options)
{
    command_line command = command_for(program, args);
    // These pointers lead into command.words, which must not change or go before the exec. They
    // are made before fork, as the child of a threaded process should not allocate.
    std::vector<char*> argv;
    for (std::string& word : command.words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child != 0) return child;
    // Move the chosen descriptors out of the way first, so placing one never
    // closes another.
    std::array<int, 3> moved{};
    for (int i = 0; i < 3; ++i) {
        // F_DUPFD takes the lowest free number from 10 up: {5, 5, 6} may become {10, 11, 12},
        // clear of the 0 to 2 filled below.
        moved[i] =
            options.descriptors[i] == closed_descriptor ? -1 : fcntl(options.descriptors[i], F_DUPFD, 10);
    }
    for (int i = 0; i < 3; ++i) {
        if (moved[i] < 0) {
            close(i);
        } else {
            dup2(moved[i], i);
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (moved[i] >= 0) close(moved[i]);
    }
    // An ignored signal stays ignored across exec, so the default has to be set explicitly too.
    signal(SIGPIPE, options.ignore_broken_pipe ? SIG_IGN : SIG_DFL);
    // Signals that would dump core end the program all the same, with no core.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (chdir(folder.c_str()) != 0) _exit(127);
    execvp(command.executable.c_str(), argv.data());
    // Reached when exec fails; the caller sees status 127. _exit leaves the test's exit handlers
    // and unflushed buffers alone.
    _exit(127);
}

ending wait_for(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child) throw std::runtime_error("waitpid failed");
    // Exit status 1 gives {1, 0}; death by SIGKILL gives {-1, 9}.
    if (WIFSIGNALED(status)) return {-1, WTERMSIG(status)};
    return {WEXITSTATUS(status), 0};
}

terminal_run run_on_terminal(const pseudo_terminal& terminal, const std::filesystem::path& program,
                             const std::vector<std::string>& args, const std::filesystem::path& folder)
{
    const std::filesystem::path caught = folder / "err.txt";
    const int error = open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const ending end = wait_for(launch(program, args, folder, {{terminal.screen, terminal.screen, error}}));
    close(error);
    std::ifstream said(caught, std::ios::binary);
    std::string err((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    std::filesystem::remove(caught);
    return {end, err};
}

pseudo_terminal::pseudo_terminal()
{
    controller = posix_openpt(O_RDWR | O_NOCTTY);
    // On failure screen stays -1, which opened() reports; the destructor still closes the
    // controller if it was opened.
    if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) return;
    name = ptsname(controller);
    screen = open(name.c_str(), O_RDWR | O_NOCTTY);
}

pseudo_terminal::~pseudo_terminal()
{
    if (screen >= 0) close(screen);
    if (controller >= 0) close(controller);
}

}  // namespace testing_support
