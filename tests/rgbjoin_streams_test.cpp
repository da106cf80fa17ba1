// rgbjoin with its out picture on standard output, and with planes that are
// not plain files, whose size shows only as they are read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_cases.h"
#include "tests/support/programs.h"

namespace {

using namespace testing_support;

const bytes small = make_picture(4, 3, 1);
const file_map small_planes = plane_files("photo", small);

class rgbjoin_streams : public temp_folder_test {
   protected:
    void SetUp() override
    {
        temp_folder_test::SetUp();
        for (const auto& [name, content] : small_planes) put(name, content);
    }
    // A shell line run in the folder, with $0 the program.
    program_result shell(const std::string& line) const { return run("/bin/sh", {"-c", line, rgbjoin}); }
};

TEST_F(rgbjoin_streams, without_an_out_name_or_with_a_dash_the_picture_goes_to_standard_output)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"photo", "4", "3"}, std::vector<std::string>{"photo", "4", "3", "-"}}) {
        const program_result result = run(rgbjoin, args);
        EXPECT_EQ(result.exit_status, 0) << args.size();
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(to_bytes(result.out), small);
    }
}

TEST_F(rgbjoin_streams, standard_output_that_is_a_plane_is_refused)
{
    const program_result result = shell("\"$0\" photo 4 3 >> photo.g8");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "rgbjoin: out picture is the same file as photo.g8\n");
    EXPECT_EQ(get("photo.g8"), small_planes.at("photo.g8"));
}

// A plane down a pipe (/dev/stdin as a file name) that ends in the second block of pixels: every pixel all
// three planes held is written, and the run fails naming the plane.
class rgbjoin_plane_streams : public posix_only<rgbjoin_streams> {};

TEST_F(rgbjoin_plane_streams, a_plane_from_a_pipe_that_ends_early)
{
    const bytes picture = make_picture(511, 513, 3);
    const file_map planes = plane_files("big", picture);
    for (const auto& [name, content] : planes) put(name, content);
    std::filesystem::remove(path("big.r8"));
    std::filesystem::create_symlink("/dev/stdin", path("big.r8"));
    const std::size_t held = 131072 + 5;
    const bytes& red = planes.at("big.r8");
    const std::string message = "rgbjoin: big.r8 holds 131077 bytes, not the 262143 of 511 x 513\n";
    put("out.pic", {1, 2, 3});
    const program_result named = run(rgbjoin, {"big", "511", "513", "out.pic"},
                                     {.input = std::string(red.begin(), red.begin() + held)});
    EXPECT_EQ(named.exit_status, 1);
    EXPECT_EQ(named.err, message);
    // Written beside its name, the picture never replaced what out.pic held.
    EXPECT_EQ(get("out.pic"), (bytes{1, 2, 3}));
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a file left beside out.pic";
    // On standard output the pixels all three planes held stay written.
    const int out = open(path("stdout.pic").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(out, 0);
    const program_result streamed = run(rgbjoin, {"big", "511", "513"},
                                        {.descriptors = {inherited_descriptor, out, inherited_descriptor},
                                         .input = std::string(red.begin(), red.begin() + held)});
    close(out);
    EXPECT_EQ(streamed.exit_status, 1);
    EXPECT_EQ(streamed.err, message);
    EXPECT_EQ(get("stdout.pic"), first_bytes(picture, 4 + 3 * held));
}

}  // namespace
