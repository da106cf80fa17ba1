// png2pic's two outputs under the one rule: the picture and the mask are never
// one file by any name, a mask that cannot be opened or is a terminal leaves
// the out picture as it was, and devices never clash.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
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
