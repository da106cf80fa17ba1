// jpeg2pic between the standard streams: "-", one name or none, a terminal,
// standard error on its input, and its --help onto a full device.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/jpeg_files.h"
#include "tests/support/jpeg_kinds.h"
#include "tests/support/needs.h"
#include "tests/support/programs.h"
#include "tests/support/redirected_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/terminal.h"

namespace {

using namespace testing_support;

class jpeg2pic_streams : public temp_folder_test {};

// Encoded once, before any test runs, and shared by the tests below.
const bytes small_jpeg = encode_jpeg(jpeg_kind::baseline, 40, 24, scene(40, 24, 3));

// One name leaves the picture to standard output, "-" reads standard input, and no name at all
// uses both.
TEST_F(jpeg2pic_streams, standard_streams)
{
    put("in.jpg", small_jpeg);
    const bytes whole = decode_jpeg_as_pic(small_jpeg);
    const program_result one_name = run(jpeg2pic, {"in.jpg"});
    EXPECT_EQ(one_name.exit_status, 0);
    EXPECT_EQ(to_bytes(one_name.out), whole);
    expect_run(run("/bin/sh", {"-c", "cat in.jpg | \"$0\" - out.pic", jpeg2pic}), "", whole);
    std::filesystem::remove(path("out.pic"));
    // Here both streams are files, where the run above read from a pipe.
    expect_run(run("/bin/sh", {"-c", "\"$0\" < in.jpg > out.pic", jpeg2pic}), "", whole);
}

class jpeg2pic_on_a_terminal : public posix_only<jpeg2pic_streams> {};

TEST_F(jpeg2pic_on_a_terminal, gets_no_picture)
{
    const pseudo_terminal terminal;
    // Without a pseudo-terminal there is nothing to test against.
    NEEDS(terminal.missing());
    put("in.jpg", small_jpeg);
    expect_refused_on_terminal(terminal, {{jpeg2pic, {"in.jpg"}}}, folder_, picture_to_terminal_refusal);
    // With no names, or with "-", the input is the terminal; the second case shows that a named
    // output does not lift the refusal.
    expect_refused_on_terminal(terminal, {{jpeg2pic, {}}, {jpeg2pic, {"-", "out.pic"}}}, folder_,
                               picture_from_terminal_refusal);
}

// Standard error on an input would change it: a run that would say something
// there ends with 1 and writes nothing.
class jpeg2pic_errors_into_an_input : public posix_only<jpeg2pic_streams> {};

TEST_F(jpeg2pic_errors_into_an_input, errors_into_the_input_end_the_run_with_1_and_write_nothing)
{
    // The content must be wrong, so that the run has an error to report.
    const bytes not_a_jpeg = to_bytes("not a JPEG file at all");
    put("in.jpg", not_a_jpeg);
    EXPECT_EQ(run_redirected(jpeg2pic, {"in.jpg", "out.pic"}, folder_, {"", "", "in.jpg"}).exit_status, 1);
    // Had the message been written, it would have landed in this file.
    EXPECT_EQ(get("in.jpg"), not_a_jpeg);
}

TEST_F(jpeg2pic_errors_into_an_input, help_onto_a_full_device_is_one_line_and_status_1)
{
    for (const char* word : {"--help", "--version"}) {
        // Both words expect the same text, so a message left by the first could pass for the
        // second's.
        std::filesystem::remove(path("err.txt"));
        // /dev/full opens like any file and fails only when written to, so the program must notice
        // the failed write itself.
        EXPECT_EQ(run_redirected(jpeg2pic, {word}, folder_, {"", "/dev/full", "err.txt"}).exit_status, 1);
        EXPECT_EQ(get("err.txt"),
                  to_bytes("jpeg2pic: cannot write standard output: No space left on device\n"));
    }
}

}  // namespace
