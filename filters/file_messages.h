#pragma once

#include <cstdint>
#include <string>

// The companions' one vocabulary for what failed them: a file, by what was
// being done, its name as the user gave it and the system's reason, as in
// "cannot open logo.png: No such file or directory"; and a size a PIC picture
// cannot hold. wmerge, maskcomp, rgbsplit and rawconv keep texts of their own
// and never use these.
namespace filters {

// How a message names a file: its name as shown_name.h shows it, or "standard
// input" and "standard output" for the standard streams (stream_names.h). The
// texts below show the names they are given the same way.
std::string input_name_of(const char* name);
std::string output_name_of(const char* name);

// Each takes errno's value at the failure.
std::string cannot_open(const std::string& name, int error);    // an input
std::string cannot_create(const std::string& name, int error);  // an output
std::string cannot_write(const std::string& name, int error);
std::string cannot_read(const std::string& name, int error);
// An input that ended before the bytes its header promised: "NAME is truncated".
std::string truncated(const std::string& name);
// An input that gave fewer bytes than it holds: the read's failure when it
// failed (`error`, the system's error number), else truncated.
std::string short_input(const std::string& name, int error);
// A read that failed, by the input's name on the command line (nullptr:
// standard input).
std::string read_failure(const char* path, int error);

// What an input holds that the program cannot take, named as input_name_of
// names it: a damaged file, "NAME is corrupt: REASON"; a valid file of a kind
// the program does not handle, "NAME: REFUSAL", where the refusal says what is
// not supported ("photo.jpg: CMYK JPEG files are not supported").
std::string corrupt(const std::string& name, const std::string& reason);
std::string not_supported(const std::string& name, const std::string& refusal);

// "size 70000 x 1 is not supported: a PIC picture's sides are at most 65535",
// a refusal for not_supported.
std::string size_above_limit(std::uint64_t width, std::uint64_t height);

}  // namespace filters
