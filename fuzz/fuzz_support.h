#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// In-process runs of the programs' main routines for the fuzz targets. The fuzz
// build ends runs by throwing pic::process_exit, caught here.
namespace fuzz_support {

using bytes = std::vector<std::uint8_t>;

// Makes a scratch folder of this process, where the targets' files live.
void make_scratch_folder();
// The full path of a file in the scratch folder.
std::string scratch(const std::string& name);

void write_file(const std::string& path, const bytes& content);
// Empty when the file does not exist.
bytes read_file(const std::string& path);
void remove_file(const std::string& path);

// The exit status of one run of main_routine with these arguments (argv[0] first).
int run_main(int (*main_routine)(int, char**), std::vector<std::string> args);

// Stops the fuzzer with a finding when a property the programs promise fails.
void require(bool holds, const char* what);

}  // namespace fuzz_support
