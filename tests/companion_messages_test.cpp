// The companions' one vocabulary for a file that failed them: the file's name
// (or "standard input", "standard output") and the system's reason, never a
// line such as "unable to write out picture" that names neither. (Read errors:
// read_errors_test.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/needs.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

struct companion {
    std::string name;
    std::string program;
    std::vector<std::string> args;  // reading in.*, writing to standard output
};

class companion_messages : public posix_only<> {
   protected:
    void SetUp() override
    {
        posix_only<>::SetUp();
        if (IsSkipped()) return;
        put("in.pic", picture);
        put("in.ppm", concat(to_bytes("P6\n5 3\n255\n"), pixels));
        put("in.raw", concat(concat(to_bytes("mhwanh"), {0, 4, 0, 5, 0, 3}), concat(bytes(20, 0), pixels)));
        for (const char* plane : {"in.r8", "in.g8", "in.b8"}) put(plane, bytes(15, 1));
        companions = {{"pic2ppm", pic2ppm, {"in.pic"}},
                      {"ppm2pic", ppm2pic, {"in.ppm"}},
                      {"raw2pic", raw2pic, {"in.raw"}},
                      {"rgbjoin", rgbjoin, {"in", "5", "3"}}};
#ifdef PNG2PIC_PROGRAM
        ASSERT_EQ(run(pic2png, {"in.pic", "in.png"}).exit_status, 0);
        companions.push_back({"pic2png", pic2png, {"in.pic"}});
        companions.push_back({"png2pic", png2pic, {"in.png"}});
#endif
#ifdef PIC2JPEG_PROGRAM
        companions.push_back({"pic2jpeg", pic2jpeg, {"in.pic"}});
#endif
    }
    // Runs with standard input and output on the test's descriptors.
    program_result run_with(const companion& c, const std::vector<std::string>& args, int in, int out) const
    {
        return run(c.program, args, {.descriptors = {in, out, inherited_descriptor}});
    }

    const bytes picture = make_picture(5, 3, 4);
    const bytes pixels = bytes(picture.begin() + 4, picture.end());
    std::vector<companion> companions;
};

TEST_F(companion_messages, a_full_standard_output_is_named_with_its_reason)
{
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    for (const companion& c : companions) {
        SCOPED_TRACE(c.name);
        const program_result result = run_with(c, c.args, inherited_descriptor, full);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.err, c.name + ": cannot write standard output: No space left on device\n");
    }
    close(full);
}

// The reason is the failed create's own, not that of a look at the name after
// it: sysfs refuses a new file even to root, with "Permission denied".
TEST_F(companion_messages, an_out_file_that_cannot_be_created_is_named_with_the_system_s_reason)
{
    NEEDS(std::filesystem::is_directory("/sys/kernel") ? "" : "sysfs is not mounted on /sys");
    std::vector<companion> all = companions;
    all.push_back({"picscale", picscale, {"1x1", "in.pic"}});
    for (const companion& c : all) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.push_back("/sys/kernel/new.pic");
        const program_result result = run(c.program, args);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.err, c.name + ": cannot create /sys/kernel/new.pic: Permission denied\n");
    }
}

}  // namespace
