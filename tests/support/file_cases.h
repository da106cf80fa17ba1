#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace testing_support {

using file_map = std::map<std::string, bytes>;

// A link the case makes before the run: name -> target.
struct link {
    std::string name;
    std::string target;
    bool hard = false;
};

// One run of a companion program in a fresh folder, as a table row.
struct file_case {
    std::string title;
    std::vector<std::string> args = {};
    file_map inputs = {};                   // written before the run (folders made as needed)
    std::vector<std::string> folders = {};  // made before the run
    std::vector<link> links = {};
    std::string err = {};           // all of standard error; empty on success
    std::optional<bytes> out = {};  // out.pic afterwards; none when it must not exist
};

void PrintTo(const file_case& c, std::ostream* os);

// Runs the case: exit status, standard output empty, standard error and out.pic
// as the case says, every input unchanged and no other file left behind.
class file_case_test : public temp_folder_test, public ::testing::WithParamInterface<file_case> {
   protected:
    void run_case(const std::string& program);
};

// The plane files rgbsplit makes of a picture, named from base: of its first
// `pixels` pixels, or of all of them.
file_map plane_files(const std::string& base, const bytes& picture,
                     std::optional<std::size_t> pixels = std::nullopt);
// The Alchemy RAW file rawconv makes of a picture.
bytes raw_file(const bytes& picture);

}  // namespace testing_support
