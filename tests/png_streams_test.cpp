// png2pic and pic2png between the standard streams, links and devices: "-",
// one name or none, an output that is the input by any name, a terminal, a
// full disk, standard error on an input, and --help, onto a full device too.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/needs.h"
#include "tests/support/png_files.h"
#include "tests/support/programs.h"
#include "tests/support/redirected_run.h"
#include "tests/support/self_description.h"
#include "tests/support/temp_folder.h"
#include "tests/support/terminal.h"

namespace {

using namespace testing_support;

const std::string usage = "usage: png2pic [--alpha-mask mask.pic | --as-mask] [in.png|-] [out.pic|-]\n";

// A small RGB file, three rows, and its picture.
const bytes rgb_pic = make_picture(6, 3, 4);
// Made from rgb_pic, so it has to stay below it: globals of one file are initialised in the order
// they are defined.
const bytes rgb_png = rgb_png_of(rgb_pic);

class png2pic_streams : public temp_folder_test {};

// With one name the picture goes to standard output. The shell commands reach the program as "$0",
// because sh -c takes the first argument after the command as that parameter.
TEST_F(png2pic_streams, dash_one_name_or_none_mean_standard_streams)
{
    put("in.png", rgb_png);
    const program_result one_name = run(png2pic, {"in.png"});
    EXPECT_EQ(one_name.exit_status, 0);
    EXPECT_EQ(to_bytes(one_name.out), rgb_pic);
    EXPECT_EQ(one_name.err, "");
    for (const char* command :
         {"\"$0\" < in.png > out.pic", "\"$0\" - - < in.png > out.pic", "cat in.png | \"$0\" - out.pic"}) {
        SCOPED_TRACE(command);
        // Removed before each command, so that a picture left by the one before cannot pass for
        // this one's.
        std::filesystem::remove(path("out.pic"));
        const program_result piped = run("/bin/sh", {"-c", command, png2pic});
        EXPECT_EQ(piped.exit_status, 0);
        EXPECT_EQ(piped.err, "");
        EXPECT_EQ(get("out.pic"), rgb_pic);
    }
    // Here the mask takes standard output and the picture goes to a file. The input has no alpha,
    // so the mask is the header and 6 x 3 = 18 zero bytes.
    const program_result mask_down_the_pipe = run(png2pic, {"--alpha-mask", "-", "in.png", "out.pic"});
    EXPECT_EQ(mask_down_the_pipe.exit_status, 0);
    EXPECT_EQ(to_bytes(mask_down_the_pipe.out), concat(pic_header_bytes(6, 3), bytes(18, 0)));
}

TEST_F(png2pic_streams, standard_output_that_is_the_input_is_refused)
{
    put("in.png", rgb_png);
    // The shell opens the output before the program starts. With > it would empty in.png at once;
    // >> leaves the bytes there, so the last check can tell whether the program wrote anything.
    const program_result result = run("/bin/sh", {"-c", "\"$0\" - >> in.png < in.png", png2pic});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "png2pic: out picture is the same file as the input\n");
    EXPECT_EQ(get("in.png"), rgb_png);
}

// A hard link is the same file under another name and a symbolic link leads to it, so comparing
// the names given would catch neither. Both are tried as the picture and as the mask.
TEST_F(png2pic_streams, links_to_the_input_are_refused_and_long_names_work)
{
    put("in.png", rgb_png);
    std::filesystem::create_hard_link(path("in.png"), path("hard.pic"));
    std::filesystem::create_symlink("in.png", path("soft.pic"));
    for (const char* link : {"hard.pic", "soft.pic"}) {
        const program_result result = run(png2pic, {"in.png", link});
        EXPECT_EQ(result.err, "png2pic: out picture is the same file as the input\n") << link;
        const program_result as_mask = run(png2pic, {"--alpha-mask", link, "in.png", "out.pic"});
        EXPECT_EQ(as_mask.err, "png2pic: mask picture is the same file as the input\n") << link;
    }
    EXPECT_EQ(get("in.png"), rgb_png);
    // Appended: g++ 12 takes the + of a temporary here for a copy past long_name's end.
    const std::string long_name = std::string(250, 'p').append(".pic");
    // The name is 254 bytes long, one below the usual limit of 255 for a file name, so there is no
    // room for a longer name derived from it.
    expect_run(run(png2pic, {"in.png", long_name}), "", std::nullopt);
    EXPECT_EQ(get(long_name), rgb_pic);
}

// A picture or mask bound for a terminal is refused before any file is made.
class png_companions_on_a_terminal : public posix_only<png2pic_streams> {};

TEST_F(png_companions_on_a_terminal, get_no_picture)
{
    const pseudo_terminal terminal;
    NEEDS(terminal.missing());
    put("in.png", rgb_png);
    put("in.pic", rgb_pic);
    // Each command has a readable input file and one output on the terminal: by default, through
    // "-", or by the terminal's own name given as a path.
    expect_refused_on_terminal(terminal,
                               {{png2pic, {"in.png"}},
                                {png2pic, {"--alpha-mask", "-", "in.png", "out.pic"}},
                                {pic2png, {"in.pic"}},
                                {pic2png, {"--fast", "in.pic", terminal.name}}},
                               folder_, picture_to_terminal_refusal);
    // Now it is the input that would come from the terminal, by default or through "-".
    expect_refused_on_terminal(terminal,
                               {{png2pic, {}},
                                {png2pic, {"-", "out.pic"}},
                                {png2pic, {"--alpha-mask", "mask.pic", "-", "out.pic"}},
                                {pic2png, {"-", "out.png"}}},
                               folder_, picture_from_terminal_refusal);
    // mask.pic and out.png are named only in the second group, so finding either would mean an
    // output was made before the input was refused.
    EXPECT_FALSE(exists("mask.pic"));
    EXPECT_FALSE(exists("out.png"));
}

// /dev/full opens like any file, but writing to it fails with "No space left on device", so the
// error shows up only once the bytes are written out.
TEST_F(png2pic_streams, a_full_disk_is_a_failure)
{
    put("in.png", rgb_png);
    EXPECT_EQ(run(png2pic, {"in.png", "/dev/full"}).err,
              "png2pic: cannot write /dev/full: No space left on device\n");
    EXPECT_EQ(run(png2pic, {"--alpha-mask", "/dev/full", "in.png", "out.pic"}).err,
              "png2pic: cannot write /dev/full: No space left on device\n");
}

// 2 x 2 pixels of four channels, hence 16 bytes, all with the value 100.
const bytes rgba_png = encode_png({PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 2, 2, bytes(16, 100)});

// Standard error on an input would change it: a run that would say something
// there ends with 1 and writes nothing.
class png_errors_into_an_input : public posix_only<> {};

TEST_F(png_errors_into_an_input, end_the_run_with_1_and_write_nothing)
{
    put("in.png", rgba_png);
    put("a.pic", make_picture(2, 2, 1));
    // nodir does not exist, so the output cannot be created and there is an error to report.
    // Standard error is the input file itself, which leaves the exit status as the only way to
    // tell of it.
    EXPECT_EQ(run_redirected(png2pic, {"in.png", "nodir/o.pic"}, folder_, {"", "", "in.png"}).exit_status, 1);
    EXPECT_EQ(get("in.png"), rgba_png);
    EXPECT_EQ(run_redirected(pic2png, {"a.pic", "nodir/o.png"}, folder_, {"", "", "a.pic"}).exit_status, 1);
    EXPECT_EQ(get("a.pic"), make_picture(2, 2, 1));
    // Succeeding, they print nothing.
    EXPECT_EQ(run_redirected(png2pic, {"in.png", "o.pic"}, folder_, {"", "", "in.png"}).exit_status, 0);
    EXPECT_EQ(get("in.png"), rgba_png);
}

TEST_F(png_errors_into_an_input, help_onto_a_full_device_is_one_line_and_status_1)
{
    for (const auto& [program, name] : {std::pair{png2pic, "png2pic"}, std::pair{pic2png, "pic2png"}}) {
        for (const char* word : {"--help", "--version"}) {
            // Removed each time, so that the line checked below comes from this run.
            std::filesystem::remove(path("err.txt"));
            EXPECT_EQ(run_redirected(program, {word}, folder_, {"", "/dev/full", "err.txt"}).exit_status, 1);
            EXPECT_EQ(get("err.txt"), to_bytes(std::string(name) +
                                               ": cannot write standard output: No space left on device\n"));
        }
    }
}

// Standard output closed: the picture and the answers would reach no one.
TEST_F(png_errors_into_an_input, a_closed_standard_output_fails_the_run)
{
    put("in.png", rgba_png);
    put("a.pic", make_picture(2, 2, 1));
    // The entries stand for standard input, output and error in that order. With descriptor 1
    // closed, the next file a program opens gets that number, and bytes meant for standard output
    // could end up in that file.
    const program_options closed{
        .descriptors = {inherited_descriptor, closed_descriptor, inherited_descriptor}};
    // The picture goes to standard output by default and through "-", and the two answers go there
    // as well. The vector type is spelled out because std::tuple cannot deduce a type from a
    // braced list.
    for (const auto& [program, args, name] :
         {std::tuple{png2pic, std::vector<std::string>{"in.png"}, "png2pic"},
          std::tuple{png2pic, std::vector<std::string>{"--alpha-mask", "m.pic", "in.png", "-"}, "png2pic"},
          std::tuple{pic2png, std::vector<std::string>{"a.pic", "-"}, "pic2png"},
          std::tuple{png2pic, std::vector<std::string>{"--version"}, "png2pic"},
          std::tuple{pic2png, std::vector<std::string>{"--help"}, "pic2png"}}) {
        const program_result result = run(program, args, closed);
        EXPECT_EQ(result.exit_status, 1) << name << " " << args.front();
        EXPECT_EQ(result.err, std::string(name) + ": cannot write standard output: Bad file descriptor\n")
            << name << " " << args.front();
    }
    // The second command names m.pic as its mask, and its failed run must leave none behind.
    EXPECT_FALSE(exists("m.pic"));
}

// The tests come from the support header; this supplies the two programs and the texts expected of
// them. The function at the end makes the program's name the last part of each test's name.
INSTANTIATE_TEST_SUITE_P(
    png_companions, self_description,
    ::testing::Values(
        described_program{"png2pic", png2pic, usage, "unknown option --help"},
        described_program{
            "pic2png", pic2png,
            "usage: pic2png [--mask] [--fast | --level N] [--threads N] [in.pic|-] [out.png|-]\n",
            "unknown option --help"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
