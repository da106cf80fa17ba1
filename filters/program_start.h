#pragma once

// Every main routine's first steps, and what a program says of itself.
namespace filters {

// Called first, before any file is opened: the run starts (pic::start_run),
// or ends with status 1 where a standard descriptor stays closed; then every
// name on the command line is looked at as a file standard error may be
// (watch_named_files), before any argument is checked.
void start_program(int argc, char** argv);

// The project's version, set once in the build.
const char* project_version();

// Sends on the lines a program printed on standard output. Where they could
// not all leave (a full device, a closed pipe) or the run was started with
// standard output closed, so that they reached no one, the run ends with
// status 1 and "<program>: cannot write standard output: <reason>".
void finish_standard_output(const char* program);

// What a program says of itself when `--help` or `--version` is its only
// argument: the usage line and a few lines on what it does, or its name and
// the version, on standard output; the run then ends with status 0, or with 1
// and "<name>: cannot write standard output: <reason>" when it could not be written.
// Returns when the arguments are anything else.
struct program_description {
    const char* name;
    const char* usage_line;  // "usage: ...\n", as a wrong argument count prints it
    const char* help;        // the lines after it
};
void answer_help_or_version(int argc, char** argv, const program_description& description);

}  // namespace filters
