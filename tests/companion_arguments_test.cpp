// The companions' command lines as users type them: an argument that starts
// with "--" is an option wherever it stands, "--" ends the options, and a
// mistyped option never becomes a file name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// The whole text is compared with what the program writes to standard error, so a change to its
// usage line has to be made here too.
const std::string pic2ppm_usage = "usage: pic2ppm [--mask] [in.pic|-] [out.ppm|-]\n";

class companion_arguments : public temp_folder_test {
   protected:
    // The base SetUp runs before the two files are put in the folder. Tests that list the folder
    // count on exactly these two being there.
    void SetUp() override
    {
        temp_folder_test::SetUp();
        put("in.pic", picture);
        put("mask.pic", mask);
    }

    const bytes picture = make_picture(5, 3, 9);
    const bytes mask = make_mask(5, 3, 9);
    // The stored picture starts with a 4-byte header, which is skipped; the 45 pixel bytes (5 * 3
    // * 3) follow the PPM header unchanged. The members are initialised in the order they are
    // declared, so picture and mask have to stay above the two built from them.
    const bytes ppm = concat(to_bytes("P6\n5 3\n255\n"), bytes(picture.begin() + 4, picture.end()));
    const bytes pgm = concat(to_bytes("P5\n5 3\n255\n"), bytes(mask.begin() + 4, mask.end()));
};

// An unknown option after the names is refused, never taken for the out
// file's name: no "--bogus" or "--version" file comes to hold the PPM.
TEST_F(companion_arguments, pic2ppm_refuses_what_it_does_not_know_wherever_it_stands)
{
    struct refusal {
        std::vector<std::string> args;
        std::string message;
    };
    // In the last row "--" has ended the options, so "--mask" counts as a name. That makes three
    // names where two are the limit, and the complaint is about the number of arguments, not about
    // an option. Each row needs at least two arguments, because the trace below reads args[0] and
    // args[1].
    const std::vector<refusal> refusals{
        {{"in.pic", "--bogus"}, "unknown option --bogus"},
        {{"in.pic", "--version"}, "unknown option --version"},
        {{"in.pic", "--help"}, "unknown option --help"},
        {{"in.pic", "out.ppm", "--gray"}, "unknown option --gray"},
        {{"--mask=yes", "mask.pic", "out.ppm"}, "option --mask takes no value"},
        {{"--mask", "mask.pic", "--mask", "out.ppm"}, "option --mask is given twice"},
        {{"--", "in.pic", "--mask", "out.ppm"}, "bad number of arguments"},
    };
    for (const refusal& r : refusals) {
        SCOPED_TRACE(r.args[0] + " " + r.args[1]);
        const program_result result = run(pic2ppm, r.args);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, pic2ppm_usage + "pic2ppm: " + r.message + "\n");
        // Only the two input files may be there after a refusal. This is what catches an option
        // that was taken for an out file's name.
        EXPECT_EQ(names(), (std::vector<std::string>{"in.pic", "mask.pic"}));
    }
}

TEST_F(companion_arguments, options_go_before_between_or_after_the_names)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--mask", "mask.pic", "out.ppm"},
                                                 {"mask.pic", "--mask", "out.ppm"},
                                                 {"mask.pic", "out.ppm", "--mask"}}) {
        SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
        // The three runs write the same name, so the last run's file is removed first; otherwise a
        // run that wrote nothing would pass on the old file.
        std::filesystem::remove(path("out.ppm"));
        const program_result result = run(pic2ppm, args);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(get("out.ppm"), pgm);
    }
}

// "--" ends the options: names that start with a dash, even "--mask", are names.
TEST_F(companion_arguments, a_double_dash_makes_every_later_argument_a_name)
{
    put("-in.pic", picture);
    // The file holds a colour picture, so the run on it must give the plain PPM; "--mask" read as
    // an option would leave a different set of names and fail.
    put("--mask", picture);
    put("-in.ppm", ppm);
    const std::vector<std::pair<std::string, std::vector<std::string>>> runs{
        {pic2ppm, {"--", "-in.pic", "-out.ppm"}},
        {pic2ppm, {"--", "--mask", "-out.ppm"}},
        {ppm2pic, {"--", "-in.ppm", "-out.pic"}},
        {raw2pic, {"--", "-in.raw", "-out.pic"}}};
    // The raw file's 32-byte header is 6 bytes of magic, 00 04, the width 5 and height 3 with the
    // high byte first, and 20 zero bytes; the pixels follow.
    put("-in.raw", concat(concat(to_bytes("mhwanh"), {0, 4, 0, 5, 0, 3}),
                          concat(bytes(20, 0), bytes(picture.begin() + 4, picture.end()))));
    for (const auto& [program, args] : runs) {
        SCOPED_TRACE(std::filesystem::path(program).filename().string() + " " + args[1]);
        const program_result result = run(program, args);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.err, "");
        // The out name tells which format to expect: the two pic2ppm runs write -out.ppm, the
        // other two -out.pic.
        EXPECT_EQ(get(args[2]), args[2] == "-out.ppm" ? ppm : picture);
        std::filesystem::remove(path(args[2]));
    }
    EXPECT_EQ(get("--mask"), picture);
}

TEST_F(companion_arguments, rgbjoin_takes_a_dash_led_base_after_a_double_dash)
{
    // Each plane has 2 * 3 = 6 bytes of value 7, so the joined picture is its header and 18 bytes
    // of 7, whatever the order of the planes.
    for (const char* extension : {".r8", ".g8", ".b8"}) put(std::string("-base") + extension, bytes(6, 7));
    // A single dash does not make an option: the message names "--bogus", although "-base" stands
    // before it.
    const program_result refused = run(rgbjoin, {"-base", "--bogus", "2", "3"});
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_EQ(refused.err, "usage: rgbjoin base width height [out.pic|-]\nrgbjoin: unknown option --bogus\n");
    const program_result joined = run(rgbjoin, {"--", "-base", "2", "3", "out.pic"});
    EXPECT_EQ(joined.exit_status, 0);
    EXPECT_EQ(joined.err, "");
    EXPECT_EQ(get("out.pic"), concat(pic_header_bytes(2, 3), bytes(18, 7)));
}

}  // namespace
