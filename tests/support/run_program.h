#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The one way the tests start a program, and the simple run built on it.
namespace testing_support {

// What each of descriptors 0, 1 and 2 is in the program: the test's own
// (inherited), closed, or a descriptor of the test's, dup'ed in.
inline constexpr int inherited_descriptor = -2;
inline constexpr int closed_descriptor = -1;

struct program_options {
    std::filesystem::path folder = {};  // where it runs; a fixture's run fills in its own folder
    std::string invocation_name = {};   // stands in argv[0] when not empty
    std::array<int, 3> descriptors{inherited_descriptor, inherited_descriptor, inherited_descriptor};
    // Bytes fed to standard input down a pipe, in place of descriptors[0].
    std::optional<std::string> input = {};
    std::vector<std::string> environment = {};  // "NAME=value", set on top of the test's own
    bool ignore_broken_pipe = false;
};

// How long a run may take before it is taken for one that waits on a pipe, a
// FIFO or a terminal that nothing will feed: it is then killed, with what it
// started, and the test fails saying so. Far above any run's time under the
// sanitizers and emulators, so it never cuts a slow run short.
inline constexpr std::chrono::seconds run_time_limit{240};

// How a program ended.
struct ending {
    int exit_status;  // -1 when a signal ended it
    int signal;       // 0 when it exited
};

// A program started and not yet waited for; one that a test leaves unwaited
// (a failed assertion) is killed and waited for when it goes, so that no run
// outlives its test. A program built beside the tests is the one target()
// names, run under the target's emulator; any other (/bin/sh, a peer such as
// djpeg, looked for on PATH) runs on the host.
class started_program {
   public:
    started_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const program_options& options);
    ~started_program();
    started_program(const started_program&) = delete;
    started_program& operator=(const started_program&) = delete;

    pid_t pid() const { return pid_; }
    // Waits until the program ends or the time limit passes (counted from its
    // start), then kills it and every process it started.
    ending wait();
    std::chrono::steady_clock::time_point deadline() const { return deadline_; }

   private:
    struct renamed_copy;
    std::unique_ptr<renamed_copy> copy_;
    pid_t pid_ = -1;
    std::chrono::steady_clock::time_point deadline_;
};

struct program_result {
    int exit_status;  // -1 when the program did not exit on its own (a signal)
    std::string out;
    std::string err;
    int signal = 0;  // the one that ended it, or 0
};

// Runs program as a user would from a shell and collects what it prints on
// standard output and error, each through a pipe of the run's unless
// options.descriptors gives it a descriptor (then its text stays empty).
// Unless program is a peer named without a folder (found on PATH), err is
// printed_lines, and so is out unless it holds bytes that no text has (a
// picture).
program_result run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                           const program_options& options);

// The lines a program printed, as other systems print them. On Windows the
// standard streams are text streams: every line must end in CRLF (a bare LF
// fails the test) and each CRLF becomes LF. Elsewhere the text is as it came.
std::string printed_lines(const std::string& text, const char* stream_name);

}  // namespace testing_support
