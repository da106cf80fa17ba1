// A read error in a companion is said as one, naming the file and the
// system's reason: never taken for a cut file or a file of another kind.
#include "tests/support/read_errors.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

class read_errors : public temp_folder_test {};

TEST_F(read_errors, the_netpbm_and_raw_companions_name_the_file_and_the_reason)
{
    for (const std::string& program : {ppm2pic, pic2ppm, raw2pic}) expect_read_errors_said(program, folder_);
}

}  // namespace
