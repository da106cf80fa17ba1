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

}  // namespace testing_support
