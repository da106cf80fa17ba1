#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "pic/exit_list.h"

namespace pic {

// A named output written beside its final name and put in its place only when
// complete, so that a failure or a signal leaves an existing file as it was
// and no partial file under the name. The final name is the target of the
// name's links: that is what gets replaced. Where a rename cannot keep what the
// file is (more than one name, another owner, a folder the user cannot write
// in, a device, standard output by another name), nothing is staged and the
// caller writes in place.
class staged_file {
   public:
    staged_file() = default;
    staged_file(staged_file&& other) noexcept;
    staged_file& operator=(staged_file&& other) noexcept;
    staged_file(const staged_file&) = delete;
    staged_file& operator=(const staged_file&) = delete;
    // Removes the file beside unless it was put in place.
    ~staged_file();

    // Creates the file beside the final name of `path` and returns it for
    // writing; nullptr when the output is to be written in place.
    std::FILE* create(const char* path);

    bool staged() const { return temporary_ != nullptr; }
    // The name it was given, links resolved: what the file will be.
    const std::string& final_name() const { return final_; }

    // Once the stream is closed: renames the file over the final name. False
    // (and errno) when that failed; the file beside is removed either way.
    bool put_in_place();
    // Removes the file beside; the final name keeps what it held.
    void abandon();

   private:
    std::unique_ptr<char[]> temporary_;  // stays where it is for the signal handler
    std::string final_;
    exit_entry removal_;  // the run's end and the signals remove it
};

}  // namespace pic
