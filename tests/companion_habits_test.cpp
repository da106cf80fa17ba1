// The conventions users expect of picture tools: --help and --version, and the
// companions' filter habit ("-", one name, no names) in pipes both ways.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/file_cases.h"
#include "tests/support/spawn_program.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

const std::string wmerge = WMERGE_PROGRAM;
const std::string maskcomp = MASKCOMP_PROGRAM;
const std::string rgbsplit = RGBSPLIT_PROGRAM;
const std::string ppm2pic = PPM2PIC_PROGRAM;
const std::string pic2ppm = PIC2PPM_PROGRAM;
const std::string rgbjoin = RGBJOIN_PROGRAM;
const std::string raw2pic = RAW2PIC_PROGRAM;
const std::string picinfo = PICINFO_PROGRAM;

struct described_program {
    const char* name;
    std::string program;
    std::string usage_line;
    std::string among_others;  // what --help among other arguments gives
};

void PrintTo(const described_program& c, std::ostream* os)
{
    *os << c.name;
}

class self_description : public temp_folder_test, public ::testing::WithParamInterface<described_program> {};

TEST_P(self_description, help_prints_the_usage_line_first_and_succeeds)
{
    const program_result result = run(GetParam().program, {"--help"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    ASSERT_GT(result.out.size(), GetParam().usage_line.size());
    EXPECT_EQ(result.out.substr(0, GetParam().usage_line.size()), GetParam().usage_line);
}

TEST_P(self_description, version_names_the_program_and_the_version)
{
    const program_result result = run(GetParam().program, {"--version"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, std::string(GetParam().name) + " (pictools) " PICTOOLS_VERSION "\n");
}

// Only alone: with other arguments the words are what they always were.
TEST_P(self_description, help_among_other_arguments_is_no_request)
{
    const program_result result = run(GetParam().program, {"--help", "a", "b", "c", "d", "e"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, GetParam().usage_line + GetParam().name + ": " + GetParam().among_others + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    programs, self_description,
    ::testing::Values(described_program{"wmerge", wmerge,
                                        "usage: wmerge {picture1} {picture2} {weight1} {weight2} {picture}\n",
                                        "bad number of arguments"},
                      described_program{"maskcomp", maskcomp,
                                        "usage: maskcomp {picture} {background} {mask} {picture}\n",
                                        "bad number of arguments"},
                      described_program{"ppm2pic", ppm2pic, "usage: ppm2pic [in.ppm|in.pgm|-] [out.pic|-]\n",
                                        "unknown option --help"},
                      described_program{"pic2ppm", pic2ppm,
                                        "usage: pic2ppm [--mask] [in.pic|-] [out.ppm|-]\n",
                                        "unknown option --help"},
                      described_program{"rgbjoin", rgbjoin, "usage: rgbjoin base width height [out.pic|-]\n",
                                        "unknown option --help"},
                      described_program{"raw2pic", raw2pic, "usage: raw2pic [in.raw|-] [out.pic|-]\n",
                                        "unknown option --help"},
                      described_program{"picinfo", picinfo, "usage: picinfo [--json] FILE...\n",
                                        "unknown option --help"}),
    [](const auto& info) { return std::string(info.param.name); });

class converters : public temp_folder_test {};

// Their one argument is a base name, and no argument prints their usage.
TEST_F(converters, take_help_as_a_base_name)
{
    const program_result result = run(rgbsplit, {"--help"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "ERROR: cannot read --help.pic\n");
}

class filter_habit : public temp_folder_test {
   protected:
    // Runs program with standard input from `in` (a file in the folder, or
    // /dev/null when empty) and standard output into out.bin.
    std::pair<ending, bytes> run_filter(const std::string& program, const std::vector<std::string>& args,
                                        const std::string& in)
    {
        const int input = open(in.empty() ? "/dev/null" : path(in).c_str(), O_RDONLY);
        const int output = open(path("out.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int error = open("/dev/null", O_WRONLY);
        const ending end = wait_for(launch(program, args, folder_, {{input, output, error}}));
        close(input);
        close(output);
        close(error);
        return {end, get("out.bin")};
    }

    const bytes picture = make_picture(5, 3, 4);
    const bytes ppm = concat(to_bytes("P6\n5 3\n255\n"), bytes(picture.begin() + 4, picture.end()));
    const bytes raw = concat(concat(to_bytes("mhwanh"), {0, 4, 0, 5, 0, 3}),
                             concat(bytes(20, 0), bytes(picture.begin() + 4, picture.end())));
};

TEST_F(filter_habit, reads_standard_input_and_writes_standard_output)
{
    put("in.ppm", ppm);
    put("in.pic", picture);
    put("in.raw", raw);
    struct use {
        std::string program;
        std::vector<std::string> args;
        std::string in;
        bytes out;
    };
    const std::vector<use> uses{
        {ppm2pic, {}, "in.ppm", picture},         {ppm2pic, {"-"}, "in.ppm", picture},
        {ppm2pic, {"-", "-"}, "in.ppm", picture}, {ppm2pic, {"in.ppm"}, "", picture},
        {ppm2pic, {"in.ppm", "-"}, "", picture},  {pic2ppm, {}, "in.pic", ppm},
        {pic2ppm, {"-", "-"}, "in.pic", ppm},     {pic2ppm, {"in.pic"}, "", ppm},
        {raw2pic, {}, "in.raw", picture},         {raw2pic, {"-", "-"}, "in.raw", picture},
        {raw2pic, {"in.raw"}, "", picture},
    };
    for (const use& u : uses) {
        const std::string words =
            u.args.empty() ? "(none)" : u.args.front() + (u.args.size() > 1 ? " " + u.args.back() : "");
        SCOPED_TRACE(std::filesystem::path(u.program).filename().string() + " " + words);
        const auto [end, out] = run_filter(u.program, u.args, u.in);
        EXPECT_EQ(end.exit_status, 0);
        EXPECT_EQ(out, u.out);
    }
    put("x.pic", {});
    EXPECT_EQ(run_filter(ppm2pic, {"-", "x.pic"}, "in.ppm").first.exit_status, 0);
    EXPECT_EQ(get("x.pic"), picture);
    EXPECT_FALSE(exists("-")) << "a dash is never a file name";
}

TEST_F(filter_habit, refuses_to_write_a_picture_to_a_terminal)
{
    const pseudo_terminal terminal;
    if (!terminal.opened()) GTEST_SKIP() << "no pseudo-terminal here";
    put("in.ppm", ppm);
    put("in.pic", picture);
    put("in.raw", raw);
    for (const auto& [name, plane] : plane_files("in", picture)) put(name, plane);
    const std::string screen_name = terminal.name;
    std::vector<std::pair<std::string, std::vector<std::string>>> runs{
        {ppm2pic, {"in.ppm"}}, {pic2ppm, {"in.pic"}}, {raw2pic, {"in.raw"}}, {rgbjoin, {"in", "5", "3"}}};
    // Standard output first, then the terminal by its name.
    for (std::size_t i = 0, count = runs.size(); i < count; ++i) {
        auto named = runs[i];
        named.second.push_back(screen_name);
        runs.push_back(std::move(named));
    }
    for (const auto& [program, args] : runs) {
        const terminal_run result = run_on_terminal(terminal, program, args, folder_);
        const std::string name = std::filesystem::path(program).filename().string();
        EXPECT_EQ(result.end.exit_status, 1) << name;
        EXPECT_EQ(result.err,
                  name + ": will not write a picture to a terminal; name an out file or redirect\n");
    }
}

}  // namespace
