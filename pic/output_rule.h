#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>

#include "pic/output_file.h"

// The one rule for a run's outputs: an output is never an input, never another
// output, and, for the programs that refuse it, never a terminal. Files are
// compared by identity (links resolved). Stored files (plain files and disks)
// clash so, and so do two outputs onto one pipe, FIFO or socket, whose bytes
// would mix, and an input and an output that are one pipe or FIFO, which would
// read back what the run writes; an input and an output on one socket are its
// two directions (a server's connection given as both), no clash. A character
// device such as /dev/null or a terminal is never the same file as another.
// The rule answers with the first clash; each program says it in its own words.
namespace pic {

// One output of a run, by its final name.
struct planned_output {
    const char* path;  // nullptr: standard output
    bool refuses_terminal = false;
};

enum class clash_kind {
    output_is_input,       // `other` is the input's index
    outputs_are_one_file,  // `other` is the earlier output's index
    output_is_terminal,
};
struct clash {
    clash_kind kind;
    std::size_t output;
    std::size_t other;
};

// The first clash by the names as they stand, before any output is opened.
std::optional<clash> first_clash(std::span<std::FILE* const> inputs, std::span<const planned_output> outputs);
// The same for output `index` once it is open: a name that was a dangling link,
// or /proc/self/fd/1, shows what it is only now. `open` holds the streams of
// outputs 0 to `index`.
std::optional<clash> clash_once_open(std::span<std::FILE* const> inputs,
                                     std::span<const planned_output> outputs,
                                     std::span<std::FILE* const> open, std::size_t index);

// How a program opens its outputs under the rule. A clash, before or after an
// output is opened, removes what this run created, calls `refuse` and ends the
// run with status 1. An output that cannot be opened is no clash: `cannot_open`,
// status 1, and the outputs before it stay as they are. By default every output
// is opened before any is emptied, so neither changes an existing file; the
// converters empty each one as they open it, so one that cannot be opened
// leaves those before it behind, empty. An output without
// an output_file (nullptr) is standard output that the program writes itself,
// the converters' progress lines.
struct output_opening {
    std::span<std::FILE* const> inputs;
    std::span<const planned_output> planned;
    std::function<void(const clash&)> refuse;
    std::function<void(std::size_t output)> cannot_open;
    bool empty_each_as_opened = false;
};
void open_outputs(const output_opening& opening, std::span<output_file* const> outputs);

}  // namespace pic
