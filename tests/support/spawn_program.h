#pragma once

#include <sys/types.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

// Starting a program with standard descriptors of the test's choosing, for the
// cases that only a POSIX system can have: closed descriptors, signals, pipes
// whose reader has gone.
namespace testing_support {

// What each of descriptors 0, 1 and 2 is in the program: a descriptor of the
// test's (dup'ed in), or closed.
inline constexpr int closed_descriptor = -1;
struct launch_options {
    std::array<int, 3> descriptors{closed_descriptor, closed_descriptor, closed_descriptor};
    bool ignore_broken_pipe = false;
};

pid_t launch(const std::filesystem::path& program, const std::vector<std::string>& args,
             const std::filesystem::path& folder, const launch_options& options);

// How a launched program ended.
struct ending {
    int exit_status;  // -1 when a signal ended it
    int signal;       // 0 when it exited
};
ending wait_for(pid_t child);

struct pseudo_terminal;

// Runs program in folder with standard input and output on the terminal and
// standard error caught; how it ended and what it said there.
struct terminal_run {
    ending end;
    std::string err;
};
terminal_run run_on_terminal(const pseudo_terminal& terminal, const std::filesystem::path& program,
                             const std::vector<std::string>& args, const std::filesystem::path& folder);

// A pseudo-terminal, both ends open while it lives: `screen` is what a program
// sees as its terminal, `name` its path (/dev/pts/N).
struct pseudo_terminal {
    pseudo_terminal();
    ~pseudo_terminal();
    pseudo_terminal(const pseudo_terminal&) = delete;
    pseudo_terminal& operator=(const pseudo_terminal&) = delete;
    bool opened() const { return screen >= 0; }

    int controller = -1;
    int screen = -1;
    std::string name;
};

}  // namespace testing_support
