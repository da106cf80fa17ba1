// Runs started with standard input, output or error closed: files the program
// opens must never land on descriptors 0, 1 and 2, or the messages meant for
// those would be written into them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

class closed_descriptors : public posix_only<> {
   protected:
    program_result run_closed(const std::string& program, const std::vector<std::string>& args)
    {
        return run(program, args, {.descriptors = {closed_descriptor, closed_descriptor, closed_descriptor}});
    }
};

// A base name this long makes the progress lines outgrow the standard output's
// buffer, so they leave at once: on a descriptor that a plane file took, they
// would be written into it.
TEST_F(closed_descriptors, keep_progress_lines_out_of_the_converters_files)
{
    std::string base;
    for (int level = 0; level < 12; ++level) base += std::string(200, static_cast<char>('a' + level)) + "/";
    std::filesystem::create_directories(path(base));
    base += "photo";
    const bytes picture = make_picture(1, 1, 5);
    put(base + ".pic", picture);
    EXPECT_EQ(run_closed(rgbsplit, {base}).exit_status, 0);
    EXPECT_EQ(get(base + ".r8"), bytes{picture[4]});
    EXPECT_EQ(get(base + ".g8"), bytes{picture[5]});
    EXPECT_EQ(get(base + ".b8"), bytes{picture[6]});
    EXPECT_EQ(run_closed(rawconv, {base}).exit_status, 0);
    EXPECT_EQ(get(base + ".raw").size(), 32u + 3u);
}

// A failure's message must not be appended to the out picture: it keeps
// exactly its header and the whole rows.
TEST_F(closed_descriptors, keep_messages_out_of_the_out_picture)
{
    const bytes first = make_picture(4, 3, 1);
    const bytes second = make_picture(4, 3, 2);
    put("a.pic", first);
    put("short.pic", first_bytes(second, 4 + 12 * 2 + 5));
    put("m.pic", make_mask(4, 3, 3));
    EXPECT_EQ(run_closed(wmerge, {"a.pic", "short.pic", "1", "1", "out.pic"}).exit_status, 1);
    EXPECT_EQ(get("out.pic").size(), 4u + 12u * 2);
    std::filesystem::remove(path("out.pic"));
    EXPECT_EQ(run_closed(maskcomp, {"a.pic", "short.pic", "m.pic", "out.pic"}).exit_status, 1);
    EXPECT_EQ(get("out.pic").size(), 4u + 12u * 2);
}

TEST_F(closed_descriptors, still_let_a_whole_run_succeed)
{
    const bytes picture = make_picture(4, 3, 1);
    put("a.pic", picture);
    EXPECT_EQ(run_closed(wmerge, {"a.pic", "a.pic", "1", "1", "out.pic"}).exit_status, 0);
    EXPECT_EQ(get("out.pic"), picture);
    EXPECT_EQ(run_closed(pic2ppm, {"a.pic", "a.ppm"}).exit_status, 0);
    EXPECT_EQ(get("a.ppm").size(), 11u + 36u);
}

}  // namespace
