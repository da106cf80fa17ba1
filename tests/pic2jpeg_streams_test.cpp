// pic2jpeg's habits as every companion has them: a read error named as one,
// standard output that is the input, standard error on the input, --help onto
// a full device, and links to the input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/programs.h"
#include "tests/support/read_errors.h"
#include "tests/support/redirected_run.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

class pic2jpeg_streams : public posix_only<> {
   protected:
    const bytes picture = make_picture(6, 5, 3);
};

TEST_F(pic2jpeg_streams, a_read_error_is_named_as_one)
{
    expect_read_errors_said(pic2jpeg, folder_);
}

TEST_F(pic2jpeg_streams, standard_output_that_is_the_input_is_refused)
{
    put("in.pic", picture);
    // Both ends of the shell's redirection open in.pic. With >> its bytes stay in place, where >
    // would empty the file before pic2jpeg starts and the last check would have nothing to
    // compare. The word after the script becomes $0, the program to run.
    const program_result result = run("/bin/sh", {"-c", "\"$0\" - >> in.pic < in.pic", pic2jpeg});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "pic2jpeg: out file is the same file as the picture\n");
    EXPECT_EQ(get("in.pic"), picture);
}

TEST_F(pic2jpeg_streams, links_to_the_input_are_refused)
{
    put("in.pic", picture);
    std::filesystem::create_symlink("in.pic", path("soft.jpg"));
    // A hard link has no target to follow, so neither its name nor its path leads back to in.pic;
    // the two share just the file's identity.
    std::filesystem::create_hard_link(path("in.pic"), path("hard.jpg"));
    for (const char* link : {"soft.jpg", "hard.jpg"}) {
        const program_result result = run(pic2jpeg, {"in.pic", link});
        EXPECT_EQ(result.exit_status, 1) << link;
        EXPECT_EQ(result.err, "pic2jpeg: out file is the same file as the picture\n") << link;
    }
    EXPECT_EQ(get("in.pic"), picture);
}

TEST_F(pic2jpeg_streams, errors_into_the_input_end_the_run_with_1_and_write_nothing)
{
    // Of the 94 bytes of a 6 x 5 picture (4 of header, 90 of pixels) 20 are kept, so the run has
    // an error to report. Standard error is in.pic itself, and the message would land in the
    // input.
    put("in.pic", first_bytes(picture, 20));
    EXPECT_EQ(run_redirected(pic2jpeg, {"in.pic", "out.jpg"}, folder_, {"", "", "in.pic"}).exit_status, 1);
    EXPECT_EQ(get("in.pic"), first_bytes(picture, 20));
    EXPECT_FALSE(exists("out.jpg"));
}

TEST_F(pic2jpeg_streams, help_onto_a_full_device_is_one_line_and_status_1)
{
    for (const char* word : {"--help", "--version"}) {
        // Each word starts without err.txt, so the line compared comes from its own run.
        std::filesystem::remove(path("err.txt"));
        EXPECT_EQ(run_redirected(pic2jpeg, {word}, folder_, {"", "/dev/full", "err.txt"}).exit_status, 1);
        EXPECT_EQ(get("err.txt"), to_bytes("pic2jpeg: cannot write standard output: No space left on device\n"));
    }
}

// Standard output closed: the file and the answers would reach no one.
TEST_F(pic2jpeg_streams, a_closed_standard_output_fails_the_run)
{
    put("a.pic", make_picture(8, 8, 3));
    // The jpeg2pic rows below need a.jpg to exist, so it is made while standard output is still
    // open.
    ASSERT_EQ(run(pic2jpeg, {"a.pic", "a.jpg"}).exit_status, 0);
    // The order is standard input, output, error; the last stays open to carry the message.
    const program_options closed{
        .descriptors = {inherited_descriptor, closed_descriptor, inherited_descriptor}};
    // The first two rows send the converted file to standard output, the last two the answer to an
    // option.
    for (const auto& [program, args, name] :
         {std::tuple{pic2jpeg, std::vector<std::string>{"a.pic"}, "pic2jpeg"},
          std::tuple{jpeg2pic, std::vector<std::string>{"a.jpg", "-"}, "jpeg2pic"},
          std::tuple{pic2jpeg, std::vector<std::string>{"--help"}, "pic2jpeg"},
          std::tuple{jpeg2pic, std::vector<std::string>{"--version"}, "jpeg2pic"}}) {
        const program_result result = run(program, args, closed);
        EXPECT_EQ(result.exit_status, 1) << name << " " << args.front();
        EXPECT_EQ(result.err, std::string(name) + ": cannot write standard output: Bad file descriptor\n")
            << name << " " << args.front();
    }
}

}  // namespace
