// The one rule for outputs, as the converters, rgbjoin and picscale meet it:
// stored files and FIFOs can be one file, devices never clash, a link to the
// input is refused, and a name that shows what it is only once opened is
// refused then, leaving nothing this run made. A full disk under an output is
// a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/converter_cases.h"
#include "tests/support/fifo.h"
#include "tests/support/file_cases.h"
#include "tests/support/programs.h"
#include "tests/support/redirected_run.h"

namespace {

using namespace testing_support;
using converter_tests::raw_progress;
using converter_tests::rgb_progress;

const bytes picture = make_picture(4, 3, 1);

class output_rule : public posix_only<> {
   protected:
    void link_planes_to(const std::string& base, const std::string& target) const
    {
        for (const char* extension : {".r8", ".g8", ".b8"})
            std::filesystem::create_symlink(target, path(base + extension));
    }
};

TEST_F(output_rule, plane_files_that_are_all_the_null_device_are_no_clash)
{
    put("a.pic", picture);
    link_planes_to("a", "/dev/null");
    const program_result split = run(rgbsplit, {"a"});
    EXPECT_EQ(split.exit_status, 0);
    EXPECT_EQ(split.out, rgb_progress("a"));
    EXPECT_EQ(get("a.pic"), picture);

    link_planes_to("n", "/dev/null");
    const program_result join = run(rgbjoin, {"n", "0", "0", "/dev/null"});
    EXPECT_EQ(join.exit_status, 0);
    EXPECT_EQ(join.err, "");
}

// photo.g8 is a link to photo.r8, which this run creates: only the open file
// shows that they are one. The refusal removes photo.r8 again.
TEST_F(output_rule, an_output_that_turns_out_to_be_another_once_open_leaves_nothing_made)
{
    put("photo.pic", picture);
    std::filesystem::create_symlink("photo.r8", path("photo.g8"));
    const program_result result = run(rgbsplit, {"photo"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "ERROR: cannot write photo.g8\n");
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(exists("photo.r8"));
    EXPECT_FALSE(exists("photo.b8"));
    EXPECT_TRUE(std::filesystem::is_symlink(path("photo.g8")));
    EXPECT_EQ(get("photo.pic"), picture);
}

// A plane that is the file of the progress lines is refused before any plane
// is made; standard error on that same file, which no input is, takes the line.
TEST_F(output_rule, the_file_of_the_progress_lines_takes_no_plane)
{
    put("photo.pic", picture);
    std::filesystem::create_symlink("lines.txt", path("photo.b8"));
    const ending end = run_redirected(rgbsplit, {"photo"}, folder_, {"", "lines.txt", "lines.txt"});
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_EQ(get("lines.txt"), to_bytes("ERROR: cannot write standard output\n"));
    EXPECT_FALSE(exists("photo.r8"));
}

// An input and an output that are one FIFO: the run would read back what it
// writes. It is refused before anything goes into the FIFO.
TEST_F(output_rule, an_input_and_an_output_on_one_fifo_are_refused)
{
    ASSERT_EQ(mkfifo(path("f").c_str(), 0644), 0);
    const int null_device = open("/dev/null", O_RDWR);
    const int err = open(path("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    started_program child(picscale, {"2x2", "f", "f"},
                          {.folder = folder_, .descriptors = {null_device, null_device, err}});
    close(null_device);
    close(err);
    const int writer = open_fifo_for_writing(path("f"), child.deadline());
    ASSERT_GE(writer, 0);
    const bytes small = make_picture(1, 1, 1);
    ASSERT_EQ(write(writer, small.data(), small.size()), static_cast<ssize_t>(small.size()));
    close(writer);
    const ending end = child.wait();
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_EQ(get("err.txt"), to_bytes("picscale: out picture is the same file as the input\n"));
}

// A converter's output that cannot take its bytes, or that would overwrite
// the input, ends the run with the line that names it.
class converter_files : public temp_folder_test {};

TEST_F(converter_files, an_output_that_is_a_link_to_the_input_is_refused)
{
    put("photo.pic", picture);
    std::filesystem::create_symlink("photo.pic", path("photo.g8"));
    const program_result split = run(rgbsplit, {"photo"});
    EXPECT_EQ(split.exit_status, 1);
    EXPECT_EQ(split.out, "ERROR: cannot write photo.g8\n");
    std::filesystem::create_hard_link(path("photo.pic"), path("photo.raw"));
    const program_result raw = run(rawconv, {"photo"});
    EXPECT_EQ(raw.exit_status, 1);
    EXPECT_EQ(raw.out, "ERROR: cannot write photo.raw\n");
    EXPECT_EQ(get("photo.pic"), picture);
}

TEST_F(converter_files, an_output_on_a_full_disk_is_reported)
{
    put("photo.pic", picture);
    const std::vector<std::vector<std::string>> cases{{rgbsplit, "photo.g8", rgb_progress("photo")},
                                                      {rawconv, "photo.raw", raw_progress("photo")}};
    for (const auto& c : cases) {
        const std::string& output = c[1];
        std::filesystem::create_symlink("/dev/full", path(output));
        const program_result result = run(c[0], {"photo"});
        EXPECT_EQ(result.exit_status, 1) << output;
        EXPECT_EQ(result.out, c[2] + "ERROR: cannot write " + output + "\n");
    }
}

}  // namespace
