// png2pic's two outputs under the one rule: the picture and the mask are never
// one file by any name, a mask that cannot be opened or is a terminal leaves
// the out picture as it was, and devices never clash; standard output and a
// name for it on one pipe or socket are one file.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/needs.h"
#include "tests/support/png_files.h"
#include "tests/support/programs.h"
#include "tests/support/redirected_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/terminal.h"

namespace {

using namespace testing_support;

const bytes rgba_png = encode_png({PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 2, 2, bytes(16, 100)});
const bytes kept = to_bytes("kept");
const std::string one_file = "png2pic: mask picture is the same file as the out picture\n";

struct one_file_case {
    std::string title;
    std::vector<std::string> args;
    std::string out;  // standard output, a file of the folder; empty for /dev/null
    std::vector<std::pair<std::string, std::string>> links;
    std::vector<std::string> existing;  // files that hold `kept` before the run
};

void PrintTo(const one_file_case& c, std::ostream* os)
{
    *os << c.title;
}

class picture_and_mask : public posix_only<>, public ::testing::WithParamInterface<one_file_case> {};

// Every way of naming one file twice is refused, and no file changes: one the
// run created is gone again.
TEST_P(picture_and_mask, into_one_file_are_refused)
{
    const one_file_case& c = GetParam();
    put("in.png", rgba_png);
    for (const std::string& name : c.existing) put(name, kept);
    for (const auto& [name, target] : c.links) std::filesystem::create_symlink(target, path(name));
    const ending end = run_redirected(png2pic, c.args, folder_, {"", c.out, "err.txt"});
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_EQ(get("err.txt"), to_bytes(one_file));
    for (const std::string& name : c.existing) EXPECT_EQ(get(name), kept) << name;
    if (c.existing.empty()) {
        EXPECT_FALSE(exists("o.pic"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, picture_and_mask,
    ::testing::Values(
        one_file_case{
            "mask_on_dev_stdout", {"--alpha-mask", "/dev/stdout", "in.png"}, "o.pic", {}, {"o.pic"}},
        one_file_case{
            "mask_on_proc_fd_1", {"--alpha-mask", "/proc/self/fd/1", "in.png", "-"}, "o.pic", {}, {"o.pic"}},
        one_file_case{
            "mask_named_as_standard_output", {"--alpha-mask", "m.pic", "in.png"}, "m.pic", {}, {"m.pic"}},
        one_file_case{"picture_named_as_standard_output",
                      {"--alpha-mask", "-", "in.png", "o.pic"},
                      "o.pic",
                      {},
                      {"o.pic"}},
        one_file_case{"mask_a_dangling_link_to_the_out_name",
                      {"--alpha-mask", "so", "in.png", "o.pic"},
                      "",
                      {{"so", "o.pic"}},
                      {}}),
    [](const auto& info) { return info.param.title; });

// Standard output a pipe or a socket, and the mask named as it too: picture
// and mask would go down that one stream, one after the other, and the reader
// would take the two for one picture and bytes more.
struct one_channel_case {
    std::string title;
    std::vector<std::string> args;
    bool socket;
};

void PrintTo(const one_channel_case& c, std::ostream* os)
{
    *os << c.title;
}

class picture_and_mask_on_one_channel : public posix_only<>,
                                        public ::testing::WithParamInterface<one_channel_case> {};

// Everything written down the channel, once the run has ended and the test's
// writing end is closed.
std::string drained(int read_end)
{
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(read_end, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(read_end);
    return text;
}

TEST_P(picture_and_mask_on_one_channel, are_refused_and_nothing_is_sent)
{
    const one_channel_case& c = GetParam();
    put("in.png", rgba_png);
    int ends[2];
    ASSERT_EQ(c.socket ? socketpair(AF_UNIX, SOCK_STREAM, 0, ends) : pipe(ends), 0);
    const program_result result =
        run(png2pic, c.args, {.descriptors = {inherited_descriptor, ends[1], inherited_descriptor}});
    close(ends[1]);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, one_file);
    EXPECT_EQ(drained(ends[0]), "");
}

INSTANTIATE_TEST_SUITE_P(
    cases, picture_and_mask_on_one_channel,
    ::testing::Values(
        one_channel_case{"pipe_by_dash", {"--alpha-mask", "/dev/stdout", "in.png", "-"}, false},
        one_channel_case{
            "pipe_by_two_names", {"--alpha-mask", "/dev/stdout", "in.png", "/dev/stdout"}, false},
        one_channel_case{"pipe_by_its_descriptor", {"--alpha-mask", "/proc/self/fd/1", "in.png"}, false},
        one_channel_case{"socket_by_dash", {"--alpha-mask", "/dev/stdout", "in.png", "-"}, true}),
    [](const auto& info) { return info.param.title; });

// Standard error on the pipe the picture goes down (2>&1 | ...) is no second
// output: the run succeeds, and only the picture comes.
TEST_F(picture_and_mask_on_one_channel, standard_error_on_the_pipe_of_standard_output_is_no_clash)
{
    put("in.png", rgba_png);
    expect_run(run(png2pic, {"in.png", "whole.pic"}), "", std::nullopt);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const program_result result = run(png2pic, {"--alpha-mask", "m.pic", "in.png", "-"},
                                      {.descriptors = {inherited_descriptor, ends[1], ends[1]}});
    close(ends[1]);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(to_bytes(drained(ends[0])), get("whole.pic"));
    EXPECT_EQ(get("m.pic").size(), 4u + 4u);
}

class png2pic_mask_refused : public posix_only<> {};

// A failed open is no clash: the out picture, opened first, stays as it was.
TEST_F(png2pic_mask_refused, a_mask_that_cannot_be_opened_leaves_the_out_picture_as_it_was)
{
    put("in.png", rgba_png);
    put("out.pic", kept);
    const program_result result = run(png2pic, {"--alpha-mask", "nodir/m.pic", "in.png", "out.pic"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "png2pic: cannot create nodir/m.pic: No such file or directory\n");
    EXPECT_EQ(get("out.pic"), kept);
}

TEST_F(png2pic_mask_refused, a_mask_on_a_terminal_leaves_the_out_picture_as_it_was)
{
    const pseudo_terminal terminal;
    NEEDS(terminal.missing());
    put("in.png", rgba_png);
    put("out.pic", kept);
    const program_result result = run(png2pic, {"--alpha-mask", terminal.name, "in.png", "out.pic"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "png2pic: " + picture_to_terminal_refusal + "\n");
    EXPECT_EQ(get("out.pic"), kept);
}

TEST_F(png2pic_mask_refused, the_null_device_for_both_is_no_clash)
{
    put("in.png", rgba_png);
    const program_result result = run(png2pic, {"--alpha-mask", "/dev/null", "in.png", "/dev/null"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
}

}  // namespace
