#pragma once

// --help and --version, one table for every program that answers them: each
// test program instantiates self_description with the rows of the programs it
// runs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/temp_folder.h"

namespace testing_support {

struct described_program {
    const char* name;
    std::string program;
    std::string usage_line;
    std::string among_others;    // what --help among other arguments gives
    std::string also_says = {};  // a phrase the help holds past its usage line
};

void PrintTo(const described_program& c, std::ostream* os);

// Its tests are in self_description.cpp.
class self_description : public temp_folder_test, public ::testing::WithParamInterface<described_program> {};

}  // namespace testing_support
