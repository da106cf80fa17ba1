#pragma once

#include <string>

// The companions' one vocabulary for a file that failed them: what was being
// done, the file's name as the user gave it and the system's reason, as in
// "cannot open logo.png: No such file or directory". wmerge, maskcomp,
// rgbsplit and rawconv keep texts of their own and never use these.
namespace pic {

// How a message names a file: its name, or "standard input" and "standard
// output" for the streams (nullptr or "-" on a companion's command line).
std::string input_name_of(const char* name);
std::string output_name_of(const char* name);

// Each takes errno's value at the failure.
std::string cannot_open(const std::string& name, int error);    // an input
std::string cannot_create(const std::string& name, int error);  // an output
std::string cannot_write(const std::string& name, int error);
std::string cannot_read(const std::string& name, int error);
// An input that ended before the bytes its header promised: "NAME is truncated".
std::string truncated(const std::string& name);

}  // namespace pic
