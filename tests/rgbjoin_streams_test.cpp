// rgbjoin with its out picture on standard output, and with planes that are
// not plain files, whose size shows only as they are read.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
    const program_result result = run(rgbjoin, {"big", "511", "513", "out.pic"},
                                      {.input = std::string(red.begin(), red.begin() + held)});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "rgbjoin: big.r8 holds 131077 bytes, not the 262143 of 511 x 513\n");
    EXPECT_EQ(get("out.pic"), first_bytes(picture, 4 + 3 * held));
    // The space set aside for the whole picture is given back.
    struct stat status {};
    ASSERT_EQ(stat(path("out.pic").c_str(), &status), 0);
    EXPECT_LE(static_cast<std::uint64_t>(status.st_blocks) * 512, get("out.pic").size() + (64 << 10));
}

}  // namespace
