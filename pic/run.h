#pragma once

#include <cstdio>

// How a run starts, fails and ends: the one room for failing and for saying
// why. A failure says why once, as "<program>: <message>" on standard error,
// and ends the run with status 1; a program that says its failures its own
// way prints them itself and ends through end_process.
namespace pic {

// Thrown instead of ending the process when the programs run inside a harness
// (the fuzz build), so one process can run a program many times.
struct process_exit {
    int status;
};

// A new run: standard error is taken as safe until an input says otherwise,
// and descriptors 0, 1 and 2 are made sure to be open, on the null device
// where they were closed, so that no file opened later lands on one of them.
// False when one stays closed: going on could put messages into a file.
bool start_run();
// Whether the run was started with standard output closed: what is written
// there then reaches no one, and is a failure, though a write to the null
// device standing in succeeds.
bool standard_output_was_closed();

// An input the run opened: once one is the file standard error writes to,
// nothing more goes there, and a run that has a message ends with status 1
// all the same, with its input unchanged.
void watch_input(std::FILE* input);
// A name the command line holds, looked at before anything on it is checked:
// standard error that is the file it names counts as an input, so that a
// usage line never lands in a file the run was given.
void watch_named_file(const char* path);
// Text for standard error, unless an input is its file.
void print_error(const char* text);

// "<program>: <message>", after the usage line when one is given (a command
// line the program cannot take), then the end with status 1. What the outputs
// hold and have not written is dropped.
[[noreturn]] void fail(const char* program, const char* message, const char* usage_line = nullptr);
// The same, once every output has written what it holds: the rows made before
// an input ended or failed stay where an output is written in place (a file
// written beside its name is still removed at the end).
[[noreturn]] void fail_keeping_written(const char* program, const char* message);

// Every run ends here, as its main routine returns or fails. What the exit
// list holds is given back first, since an exit runs no destructors of the
// main routine's locals; with PICTOOLS_CATCHABLE_EXIT the inputs still open
// are closed and process_exit is thrown instead.
[[noreturn]] void end_process(int status);

}  // namespace pic
