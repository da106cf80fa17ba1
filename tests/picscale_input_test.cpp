// picscale and an input it cannot take whole: an out picture that is the
// input, a read that fails, and a picture that ends early.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/programs.h"
#include "tests/support/read_errors.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

class picscale_input : public temp_folder_test {};

TEST_F(picscale_input, an_output_that_is_the_input_is_refused)
{
    const bytes picture = make_picture(4, 3, 7);
    put("in.pic", picture);
    const program_result result = run(picscale, {"2x2", "in.pic", "in.pic"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "picscale: out picture is the same file as the input\n");
    EXPECT_EQ(get("in.pic"), picture);
}

// A read error is said as one, never taken for a cut picture; the reasons are
// a POSIX system's.
class picscale_read_errors : public posix_only<> {};

TEST_F(picscale_read_errors, name_the_file_and_the_reason)
{
    expect_read_errors_said(picscale, folder_, {"2x2"});
}

// A picture that ends early is an error, whatever rows were made before it: a
// stored file is refused by its size before any output, a pipe when the cut comes.
TEST_F(picscale_input, a_truncated_picture_fails)
{
    const bytes picture = make_picture(8, 8, 9);
    const bytes cut = first_bytes(picture, picture.size() - 5);
    put("in.pic", cut);
    for (const std::string size : {"2x2", "16x16"}) {
        SCOPED_TRACE(size);
        const program_result stored = run(picscale, {size, "in.pic", "out.pic"});
        EXPECT_EQ(stored.exit_status, 1);
        EXPECT_EQ(stored.err,
                  "picscale: in.pic is truncated: it holds 191 bytes, a picture of 8 x 8 needs 196\n");
        EXPECT_FALSE(exists("out.pic"));
        const program_result piped = run(picscale, {size}, {.input = std::string(cut.begin(), cut.end())});
        EXPECT_EQ(piped.exit_status, 1);
        EXPECT_EQ(piped.err, "picscale: standard input is truncated\n");
    }
}

// A named out file behind a chain of as many links as the system follows (40)
// is replaced whole, as behind a shorter one: a new file takes its name, and
// every link stays a link.
class picscale_out_links : public posix_only<> {};

TEST_F(picscale_out_links, an_out_file_behind_forty_links_is_replaced_whole)
{
    const bytes old_picture = make_picture(1, 1, 4);
    put("o.pic", old_picture);
    std::string next = "o.pic";
    for (int i = 40; i >= 1; --i) {
        std::string link_name = "l";
        link_name += std::to_string(i);
        std::filesystem::create_symlink(next, path(link_name));
        next = link_name;
    }
    struct stat before {};
    ASSERT_EQ(stat(path("o.pic").c_str(), &before), 0);
    const bytes picture = make_picture(8, 8, 9);
    put("in.pic", picture);
    expect_run(run(picscale, {"8x8", "in.pic", "l1"}), "", std::nullopt);
    EXPECT_EQ(get("o.pic"), picture);
    EXPECT_TRUE(std::filesystem::is_symlink(path("l40")));
    // A new file took the name; one written in place would keep its number.
    struct stat after {};
    ASSERT_EQ(stat(path("o.pic").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
}

}  // namespace
