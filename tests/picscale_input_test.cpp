// picscale and an input it cannot take whole: an out picture that is the
// input, a read that fails, and a picture that ends early.
#include <gtest/gtest.h>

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

}  // namespace
