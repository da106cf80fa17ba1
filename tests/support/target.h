#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The system that the programs under test run on. By default they are the
// programs built beside the tests, run directly. The same tests check a build
// for another system when these are set:
//   PICTOOLS_PROGRAM_DIR    the folder that holds that build's programs
//   PICTOOLS_EMULATOR       the command that runs them, its words split at
//                           spaces: "qemu-s390x-static", "wine", ...
//   PICTOOLS_TARGET_SYSTEM  "windows" for a Windows build; POSIX otherwise
//   PICTOOLS_PROGRAMS_SANITIZED  "1" where that build's programs run under
//                           AddressSanitizer (make sanitize-test)
struct test_target {
    std::filesystem::path program_dir;  // empty for the programs built beside the tests
    std::vector<std::string> emulator;
    bool windows = false;
    bool sanitized = false;
};

const test_target& target();

// Whether a program is one built beside the tests (in the test executable's
// folder), which the tests mean to run on the target; any other, such as
// /bin/sh, runs on the host.
bool built_beside_tests(const std::filesystem::path& program);

// The program to run in place of `built`, one built beside the tests.
std::filesystem::path target_program(const std::filesystem::path& built);

// How to start a program: the file to execute (an emulator is looked for on
// PATH) and the words of its command line. An argument that names a program
// built beside the tests (a shell line's $0) becomes a command that the host
// can run, which starts the target's program. argv0 stands in argv[0] where not
// empty, run directly or under qemu.
struct command_line {
    std::string executable;
    std::vector<std::string> words;
};
// For one of the target's programs, under the target's emulator.
command_line target_command(const std::filesystem::path& program, const std::vector<std::string>& args,
                            const std::string& argv0 = {});
// For a program of the host's.
command_line host_command(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const std::string& argv0 = {});
// A program's file name on the target: "rgbsplit.exe" on Windows.
std::string program_file_name(const std::string& program);

// Where a command is, as a shell finds it; a name with a folder is itself.
std::optional<std::filesystem::path> find_on_path(const std::string& command);

}  // namespace testing_support
