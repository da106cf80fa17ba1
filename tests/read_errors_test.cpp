// A read error in a companion is said as one, naming the file and the
// system's reason: never taken for a cut file or a file of another kind.
#include "tests/support/read_errors.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// The reasons are the system's own: /proc/self/mem fails a read with EIO and a
// folder on standard input with EISDIR, which Windows says otherwise.
class read_errors : public posix_only<> {};

TEST_F(read_errors, the_netpbm_and_raw_companions_name_the_file_and_the_reason)
{
    for (const std::string& program : {ppm2pic, pic2ppm, raw2pic}) expect_read_errors_said(program, folder_);
}

// A plane that cannot be read is no plane that goes on: with a size of 0 x 0
// the size check passes and the one read is the check for a longer plane.
TEST_F(read_errors, rgbjoin_names_the_plane_and_the_reason)
{
    if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem here";
    for (const char* plane : {"x.r8", "x.g8", "x.b8"})
        std::filesystem::create_symlink("/proc/self/mem", path(plane));
    const program_result result = run(rgbjoin, {"x", "0", "0", "out.pic"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "rgbjoin: cannot read x.r8: Input/output error\n");
}

}  // namespace
