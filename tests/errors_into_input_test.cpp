// Standard error that is the same file as an input: a message there would
// change the input, so a run that has one ends with status 1 and writes
// nothing; a run that succeeds prints nothing. --help and --version that
// cannot be written say so in one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/file_cases.h"
#include "tests/support/programs.h"
#include "tests/support/redirected_run.h"

namespace {

using namespace testing_support;

// These constants build on each other, and planes further down builds on picture. Initialization
// within one source file follows the order of definition, so picture has to stay first.
const bytes picture = make_picture(4, 3, 1);
const bytes other_picture = make_picture(4, 3, 2);
// One column wider than the 4 x 3 pictures, so maskcomp is given a mask that does not match them.
const bytes wide_mask = make_picture(5, 3, 3, 1);
// The pixels of picture without its 4 header bytes, behind a binary PPM header. It serves as
// ppm2pic's input and as the exact output expected of pic2ppm.
const bytes netpbm = concat(to_bytes("P6\n4 3\n255\n"), bytes(picture.begin() + 4, picture.end()));

struct withheld_case {
    std::string title;
    std::string program;
    std::vector<std::string> args;
    file_map inputs;
    // The names stand for standard input, output and error, in that order.
    redirection streams;  // err names one of the inputs
};

void PrintTo(const withheld_case& c, std::ostream* os)
{
    *os << c.title;
}

// posix_only<> already is a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second ::testing::Test base.
class errors_into_an_input : public posix_only<>, public ::testing::WithParamInterface<withheld_case> {};

TEST_P(errors_into_an_input, end_the_run_with_1_and_write_nothing)
{
    const withheld_case& c = GetParam();
    for (const auto& [name, content] : c.inputs) put(name, content);
    put("out.txt", {});
    const ending end = run_redirected(c.program, c.args, folder_, c.streams);
    EXPECT_EQ(end.exit_status, 1);
    // Standard error is one of these files, so a message that got out would show here as changed
    // content.
    for (const auto& [name, content] : c.inputs) EXPECT_EQ(get(name), content) << name;
    // The test never makes nodir, which is why an output path inside it cannot be opened. The
    // program must not create it either.
    EXPECT_FALSE(exists("nodir"));
}

const file_map planes = plane_files("photo", picture);

// Most of these runs get as far as their inputs and then fail, many on the missing nodir. The
// title becomes part of the test's name, so it must be unique within the list and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    cases, errors_into_an_input,
    ::testing::Values(
        withheld_case{"wmerge_picture_1",
                      wmerge,
                      {"a.pic", "b.pic", "1", "1", "nodir/out.pic"},
                      {{"a.pic", picture}, {"b.pic", other_picture}},
                      {"", "out.txt", "a.pic"}},
        withheld_case{"wmerge_picture_2",
                      wmerge,
                      {"a.pic", "b.pic", "0", "1", "out.pic"},
                      {{"a.pic", picture}, {"b.pic", other_picture}},
                      {"", "out.txt", "b.pic"}},
        withheld_case{"maskcomp_mask",
                      maskcomp,
                      {"a.pic", "b.pic", "m.pic", "out.pic"},
                      {{"a.pic", picture}, {"b.pic", other_picture}, {"m.pic", wide_mask}},
                      {"", "out.txt", "m.pic"}},
        withheld_case{
            "pic2ppm", pic2ppm, {"a.pic", "nodir/out.ppm"}, {{"a.pic", picture}}, {"", "out.txt", "a.pic"}},
        withheld_case{
            "ppm2pic", ppm2pic, {"in.ppm", "nodir/out.pic"}, {{"in.ppm", netpbm}}, {"", "out.txt", "in.ppm"}},
        withheld_case{"ppm2pic_from_standard_input",
                      ppm2pic,
                      {"-", "nodir/out.pic"},
                      {{"in.ppm", netpbm}},
                      {"in.ppm", "out.txt", "in.ppm"}},
        withheld_case{
            "rgbjoin", rgbjoin, {"photo", "4", "3", "nodir/out.pic"}, planes, {"", "out.txt", "photo.g8"}},
        withheld_case{"raw2pic",
                      raw2pic,
                      {"photo.raw", "nodir/out.pic"},
                      {{"photo.raw", raw_file(picture)}},
                      {"", "out.txt", "photo.raw"}},
        // The converters' one line on standard error.
        withheld_case{
            "rgbsplit", rgbsplit, {"photo"}, {{"photo.pic", picture}}, {"", "/dev/full", "photo.pic"}},
        withheld_case{
            "rawconv", rawconv, {"photo"}, {{"photo.pic", picture}}, {"", "/dev/full", "photo.pic"}}),
    [](const auto& info) { return info.param.title; });

// A command line refused before any input is open: standard error that is a
// file it names (an argument, an option's value, a name made from one) takes
// no usage line either.
const bytes junk = to_bytes("not a picture");

// A function rather than a ::testing::Values list, because some cases depend on #ifdef, and
// preprocessor directives inside a macro's arguments are undefined behaviour.
std::vector<withheld_case> usage_error_cases()
{
    // Files named on a command line need not all exist, since the refusal comes before any is
    // opened: wmerge_count names b.pic but only a.pic is there. In the rgbjoin cases no argument
    // spells out photo.g8 or photo.b8; the program has to derive them from the base "photo".
    std::vector<withheld_case> cases{
        {"wmerge_count", wmerge, {"a.pic", "b.pic", "1"}, {{"a.pic", picture}}, {"", "out.txt", "a.pic"}},
        {"maskcomp_count",
         maskcomp,
         {"a.pic", "b.pic", "m.pic"},
         {{"m.pic", wide_mask}},
         {"", "out.txt", "m.pic"}},
        {"picscale_size",
         picscale,
         {"0x0", "in.pic", "o.pic"},
         {{"in.pic", picture}},
         {"", "out.txt", "in.pic"}},
        {"picscale_filter",
         picscale,
         {"--filter", "none", "2x2", "in.pic"},
         {{"in.pic", picture}},
         {"", "out.txt", "in.pic"}},
        {"pic2ppm_option", pic2ppm, {"--bogus", "a.pic"}, {{"a.pic", picture}}, {"", "out.txt", "a.pic"}},
        {"ppm2pic_count", ppm2pic, {"in.ppm", "a", "b"}, {{"in.ppm", netpbm}}, {"", "out.txt", "in.ppm"}},
        {"piccrop_window", piccrop, {"3x3+a", "in.pic"}, {{"in.pic", picture}}, {"", "out.txt", "in.pic"}},
        {"picinfo_option", picinfo, {"a.pic", "--bogus"}, {{"a.pic", picture}}, {"", "out.txt", "a.pic"}},
        {"raw2pic_count", raw2pic, {"a.raw", "b", "c"}, {{"a.raw", junk}}, {"", "out.txt", "a.raw"}},
        {"rgbjoin_plane_of_the_base", rgbjoin, {"photo", "x", "3"}, planes, {"", "out.txt", "photo.g8"}},
        {"rgbjoin_option_before_the_base",
         rgbjoin,
         {"--bogus", "photo", "4", "3"},
         planes,
         {"", "out.txt", "photo.b8"}},
    };
#ifdef PNG2PIC_PROGRAM
    cases.push_back({"pic2png_threads",
                     pic2png,
                     {"--threads=abc", "in.pic", "o.png"},
                     {{"in.pic", picture}},
                     {"", "out.txt", "in.pic"}});
    // m.pic appears only behind the equals sign, so this covers a file named inside an option's
    // value.
    cases.push_back({"png2pic_option_value",
                     png2pic,
                     {"--alpha-mask=m.pic", "--bogus", "in.png"},
                     {{"m.pic", wide_mask}},
                     {"", "out.txt", "m.pic"}});
#endif
#ifdef JPEG2PIC_PROGRAM
    // Junk will do as content, as the command line is refused before anything is decoded.
    cases.push_back({"jpeg2pic_option",
                     jpeg2pic,
                     {"--at-least", "in.jpg"},
                     {{"in.jpg", junk}},
                     {"", "out.txt", "in.jpg"}});
    cases.push_back({"pic2jpeg_quality",
                     pic2jpeg,
                     {"--quality", "abc", "in.pic"},
                     {{"in.pic", picture}},
                     {"", "out.txt", "in.pic"}});
#endif
    return cases;
}

// A second list for the same test, so usage errors meet the same checks: status 1 and every input
// unchanged.
INSTANTIATE_TEST_SUITE_P(usage_errors, errors_into_an_input, ::testing::ValuesIn(usage_error_cases()),
                         [](const auto& info) { return info.param.title; });

class errors_beside_an_input : public posix_only<> {};

TEST_F(errors_beside_an_input, a_run_that_succeeds_is_unchanged_and_silent)
{
    put("a.pic", picture);
    put("b.pic", picture);
    // Both inputs hold the same picture, so merging them 1 to 1 has to give that picture back.
    EXPECT_EQ(run_redirected(wmerge, {"a.pic", "b.pic", "1", "1", "out.pic"}, folder_, {"", "", "a.pic"})
                  .exit_status,
              0);
    // This is also the check for silence: standard error went to a.pic, and any text printed would
    // have altered it.
    EXPECT_EQ(get("a.pic"), picture);
    EXPECT_EQ(get("out.pic"), picture);
    EXPECT_EQ(run_redirected(pic2ppm, {"a.pic", "out.ppm"}, folder_, {"", "", "a.pic"}).exit_status, 0);
    EXPECT_EQ(get("a.pic"), picture);
    EXPECT_EQ(get("out.ppm"), netpbm);
}

// The file standard output also writes to is no input: the message is there.
TEST_F(errors_beside_an_input, a_file_that_is_no_input_takes_the_message)
{
    put("a.pic", picture);
    put("b.pic", other_picture);
    // Neither input is log.txt, so the failure to open a file in the missing nodir may be reported
    // there.
    const ending end = run_redirected(wmerge, {"a.pic", "b.pic", "1", "1", "nodir/out.pic"}, folder_,
                                      {"", "log.txt", "log.txt"});
    EXPECT_EQ(end.exit_status, 1);
    // The whole file is compared, so the message must be the only thing that either stream wrote.
    EXPECT_EQ(get("log.txt"), to_bytes("wmerge: unable to open out picture\n"));
}

// program is what gets run, while name is the prefix expected in its message and the suffix of the
// test's name.
struct answer_case {
    std::string program;
    std::string name;
};

void PrintTo(const answer_case& c, std::ostream* os)
{
    *os << c.name;
}

class answer_onto_a_full_device : public posix_only<>, public ::testing::WithParamInterface<answer_case> {};

// On Linux each write to /dev/full fails with ENOSPC, whose text ends the expected line. The
// answer is lost, so the status has to be 1 although the option itself is valid.
TEST_P(answer_onto_a_full_device, is_one_line_and_status_1)
{
    for (const char* word : {"--help", "--version"}) {
        // Both words share one folder; without this, the line left by --help could be taken for
        // the one --version owes.
        std::filesystem::remove(path("err.txt"));
        const ending end = run_redirected(GetParam().program, {word}, folder_, {"", "/dev/full", "err.txt"});
        EXPECT_EQ(end.exit_status, 1) << word;
        // An exact match, so a second line or a usage text after the message fails too.
        EXPECT_EQ(get("err.txt"),
                  to_bytes(GetParam().name + ": cannot write standard output: No space left on device\n"))
            << word;
    }
}

INSTANTIATE_TEST_SUITE_P(programs, answer_onto_a_full_device,
                         ::testing::Values(answer_case{wmerge, "wmerge"}, answer_case{maskcomp, "maskcomp"},
                                           answer_case{ppm2pic, "ppm2pic"}, answer_case{pic2ppm, "pic2ppm"},
                                           answer_case{rgbjoin, "rgbjoin"}, answer_case{raw2pic, "raw2pic"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
