#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct program_result {
    int exit_status;  // -1 when the program did not exit on its own (a signal)
    std::string out;
    std::string err;
};

// The lines a program printed, as other systems print them. On Windows the
// standard streams are text streams: every line must end in CRLF (a bare LF
// fails the test) and each CRLF becomes LF. Elsewhere the text is as it came.
std::string printed_lines(const std::string& text, const char* stream_name);

// Runs program with args in folder, as a user would from a shell, and collects
// what it prints. invocation_name stands in argv[0] when not empty.
//
// The program is the one that target() names in place of the one built beside
// the tests, run under the target's emulator. err is printed_lines, and so is
// out unless it holds bytes that no text has (a picture).
program_result run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                           const std::filesystem::path& folder, const std::string& invocation_name = {});

}  // namespace testing_support
