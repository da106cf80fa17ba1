#pragma once

// The converters' end-to-end table, shared by rgbsplit's and rawconv's test
// files: each instantiates converter_run with its own rows.

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/file_cases.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace converter_tests {

using testing_support::bytes;
using testing_support::file_map;
using testing_support::plane_files;
using testing_support::raw_file;

using testing_support::rawconv;
using testing_support::rgbsplit;

// Inline, so that each file's own constants built from these (the usage lines)
// find them made, whatever order the files are initialised in.
inline const std::string rgb_title = "PIC to RGB converter\n";
inline const std::string raw_title = "PIC to Alchemy RAW converter\n";

// The pictures both tables run.
inline const bytes small = testing_support::make_picture(4, 3, 1);
inline const bytes n_20000 = testing_support::make_picture(200, 100, 2);
inline const bytes n_20001 = testing_support::make_picture(59, 339, 4);
inline const bytes wide = testing_support::make_picture(40000, 1, 5);
inline const bytes n_40000 = testing_support::make_picture(200, 200, 7);
inline const bytes n_400000 = testing_support::make_picture(800, 500, 8);
inline const std::string long_base = std::string(80, 'n');

std::string rgb_progress(const std::string& base);
std::string raw_progress(const std::string& base);

// A row names only what differs from a run of the program on photo.pic that
// succeeds and leaves nothing but its input.
struct converter_case {
    std::string title;
    std::string program;
    std::vector<std::string> args = {"photo"};
    file_map inputs = {};                   // written before the run
    std::vector<std::string> folders = {};  // made before the run
    std::string out = {};                   // standard output, to the byte
    int exit_status = 0;
    file_map outputs = {};  // every other file there afterwards
    std::string invocation_name = {};
};

// What both converters print after their progress lines when the pixels end early.
inline const std::string premature_eof = "ERROR: premature EOF\n";

void PrintTo(const converter_case& c, std::ostream* os);

// Its one test, exit_status_messages_and_files, is in converter_cases.cpp.
class converter_run : public testing_support::temp_folder_test,
                      public ::testing::WithParamInterface<converter_case> {};

}  // namespace converter_tests
