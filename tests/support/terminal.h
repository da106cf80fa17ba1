#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace testing_support {

// A pseudo-terminal, both ends open while it lives: `screen` is what a program
// sees as its terminal, `name` its path (/dev/pts/N).
struct pseudo_terminal {
    pseudo_terminal();
    ~pseudo_terminal();
    pseudo_terminal(const pseudo_terminal&) = delete;
    pseudo_terminal& operator=(const pseudo_terminal&) = delete;
    // For NEEDS: empty when the terminal opened, else what is missing.
    std::string missing() const;

    int controller = -1;
    int screen = -1;
    std::string name;
};

// Runs program in folder with standard input and output on the terminal and
// standard error caught.
program_result run_on_terminal(const pseudo_terminal& terminal, const std::filesystem::path& program,
                               const std::vector<std::string>& args, const std::filesystem::path& folder);

// One run of a program on a terminal, and the table of them that the companions
// refuse there: each ends with status 1, "<program>: <refusal>" on standard
// error, and no out.pic in the folder.
struct terminal_run {
    std::string program;
    std::vector<std::string> args;
};
inline const std::string picture_to_terminal_refusal =
    "will not write a picture to a terminal; name an out file or redirect";
inline const std::string picture_from_terminal_refusal =
    "will not read a picture from a terminal; name an in file or redirect";
void expect_refused_on_terminal(const pseudo_terminal& terminal, const std::vector<terminal_run>& runs,
                                const std::filesystem::path& folder, const std::string& refusal);

}  // namespace testing_support
