#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pic/pic_header.h"

// What every fuzz target shares: the one LLVMFuzzerTestOneInput (in
// fuzz_support.cpp), in-process runs of the programs' main routines, and the
// PIC header as the programs code it. The fuzz build ends runs by throwing
// pic::process_exit, caught here.
namespace fuzz_support {

using bytes = std::vector<std::uint8_t>;

// Each target defines this: one input's work. The entry calls it with the
// scratch folder emptied, so that a finding replays from its input alone.
void fuzz_one(std::span<const std::uint8_t> data);

// The full path of a file in the scratch folder, where the targets' files live.
std::string scratch(const std::string& name);
// Empty when the file does not exist.
bytes read_file(const std::string& path);

// A file of the scratch folder that a run reads: its name there and what it holds.
using input_file = std::pair<std::string, bytes>;

// Writes the inputs into the scratch folder and runs main_routine with args
// (argv[0] first): a finding unless it ends with 0 or 1 and leaves every input
// as it was, whatever the out names. Returns the exit status.
int run_main(int (*main_routine)(int, char**), std::vector<std::string> args,
             const std::vector<input_file>& inputs);

// The header of a picture's first four bytes; none when it holds fewer.
std::optional<pic::pic_header> header_of(const bytes& picture);
// Width times height, 0 for a picture with no whole header.
std::size_t pixels_of(const bytes& picture);
bytes header_bytes(std::uint16_t width, std::uint16_t height);

// Stops the fuzzer with a finding when a property the programs promise fails.
void require(bool holds, const char* what);

}  // namespace fuzz_support
