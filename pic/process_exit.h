#pragma once

#include <cstdio>

namespace pic {

// Thrown instead of ending the process when the programs run inside a harness
// (the fuzz build), so one process can run a program many times.
struct process_exit {
    int status;
};

// Every main routine calls this first, before it opens any file.
void start_program();

// Every program ends through here. Outputs give back the space they set aside
// first; with PICTOOLS_CATCHABLE_EXIT the streams the program still holds are
// closed and process_exit is thrown instead.
[[noreturn]] void end_process(int status);

// The open input streams that end_process must close in a harness; no-ops
// otherwise.
void track_stream(std::FILE* stream);
void untrack_stream(std::FILE* stream);

}  // namespace pic
