#pragma once

#include <cstdio>
#include <string>

#include "pic/staged_file.h"

namespace pic {

// The file an output's bytes go to, from open to close: a name, opened as it
// stands and changed only once writing starts, or standard output. A name to
// be replaced whole is written beside it and takes its place only at close
// (staged_file): a failure or a signal leaves what the name held as it was.
// Where a rename could not keep what the file is, it is written in place.
class output_destination {
   public:
    output_destination() = default;
    output_destination(output_destination&& other) noexcept;
    output_destination& operator=(output_destination&&) = delete;
    output_destination(const output_destination&) = delete;
    // Closes a file left open, as it stands.
    ~output_destination();

    // Opens the file at its final name, creating it when there is none; false
    // (and errno) when it cannot be opened.
    bool open(const char* path);
    // Standard output, in binary mode, after what was printed before.
    void use_standard_output();
    // Before open: the file is to be written beside its final name.
    void replace_whole() { replace_whole_ = true; }
    // The first change to the file: an existing one is emptied here, or the
    // file beside its final name begins. False (and errno) when the file could
    // not be emptied.
    bool start_writing();
    // Closes the file unwritten, removing it when this run created it and
    // `remove_created` says so, or it was to be replaced whole.
    void discard(bool remove_created);
    // Flushes and closes the file, and puts a file written beside its name in
    // its place; false (and errno) when any of that failed.
    bool close();

    bool is_open() const { return stream_ != nullptr; }
    std::FILE* stream() const { return stream_; }
    // Whether the file is this output's own: standard output is the run's.
    bool owned() const { return owns_stream_; }

   private:
    std::FILE* stream_ = nullptr;
    bool owns_stream_ = false;
    bool replace_whole_ = false;
    std::string path_;          // the name it was opened by
    std::string created_path_;  // the file this run created, while it may still be removed
    staged_file staged_;
};

}  // namespace pic
