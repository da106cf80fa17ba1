// jpeg2pic with standard error on its input, and its --help onto a full device.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/programs.h"
#include "tests/support/redirected_run.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

class jpeg2pic_streams : public posix_only<> {};

TEST_F(jpeg2pic_streams, errors_into_the_input_end_the_run_with_1_and_write_nothing)
{
    const bytes not_a_jpeg = to_bytes("not a JPEG file at all");
    put("in.jpg", not_a_jpeg);
    EXPECT_EQ(run_redirected(jpeg2pic, {"in.jpg", "out.pic"}, folder_, {"", "", "in.jpg"}).exit_status, 1);
    EXPECT_EQ(get("in.jpg"), not_a_jpeg);
}

TEST_F(jpeg2pic_streams, help_onto_a_full_device_is_one_line_and_status_1)
{
    for (const char* word : {"--help", "--version"}) {
        std::filesystem::remove(path("err.txt"));
        EXPECT_EQ(run_redirected(jpeg2pic, {word}, folder_, {"", "/dev/full", "err.txt"}).exit_status, 1);
        EXPECT_EQ(get("err.txt"), to_bytes("jpeg2pic: cannot write standard output: No space left on device\n"));
    }
}

}  // namespace
