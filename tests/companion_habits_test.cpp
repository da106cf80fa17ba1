// The conventions users expect of picture tools: --help and --version, and the
// companions' filter habit ("-", one name, no names) in pipes both ways.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/file_cases.h"
#include "tests/support/needs.h"
#include "tests/support/programs.h"
#include "tests/support/self_description.h"
#include "tests/support/temp_folder.h"
#include "tests/support/terminal.h"

namespace {

using namespace testing_support;

INSTANTIATE_TEST_SUITE_P(
    programs, self_description,
    ::testing::Values(
        described_program{"wmerge", wmerge,
                          "usage: wmerge {picture1} {picture2} {weight1} {weight2} {picture}\n",
                          "bad number of arguments"},
        described_program{"maskcomp", maskcomp, "usage: maskcomp {picture} {background} {mask} {picture}\n",
                          "bad number of arguments"},
        described_program{"ppm2pic", ppm2pic, "usage: ppm2pic [in.ppm|in.pgm|-] [out.pic|-]\n",
                          "unknown option --help"},
        described_program{"pic2ppm", pic2ppm, "usage: pic2ppm [--mask] [in.pic|-] [out.ppm|-]\n",
                          "unknown option --help"},
        described_program{"rgbjoin", rgbjoin, "usage: rgbjoin base width height [out.pic|-]\n",
                          "unknown option --help"},
        described_program{"raw2pic", raw2pic, "usage: raw2pic [in.raw|-] [out.pic|-]\n",
                          "unknown option --help"},
        described_program{
            "picscale", picscale,
            "usage: picscale [--mask] [--filter NAME] [--fit] [--shrink-only] SIZE [in.pic|-] [out.pic|-]\n",
            "unknown option --help", "mitchell"},
        described_program{"piccrop", piccrop,
                          "usage: piccrop [--mask] [--fill R,G,B|V] WxH+X+Y [in.pic|-] [out.pic|-]\n",
                          "unknown option --help", "negative"}),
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
    std::pair<program_result, bytes> run_filter(const std::string& program,
                                                const std::vector<std::string>& args, const std::string& in)
    {
        const int input = open(in.empty() ? "/dev/null" : path(in).c_str(), O_RDONLY);
        const int output = open(path("out.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const program_result end = run(program, args, {.descriptors = {input, output, inherited_descriptor}});
        close(input);
        close(output);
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

class filter_habit_on_a_terminal : public posix_only<filter_habit> {};

TEST_F(filter_habit_on_a_terminal, refuses_to_write_a_picture_to_a_terminal)
{
    const pseudo_terminal terminal;
    NEEDS(terminal.missing());
    put("in.ppm", ppm);
    put("in.pic", picture);
    put("in.raw", raw);
    for (const auto& [name, plane] : plane_files("in", picture)) put(name, plane);
    const std::string screen_name = terminal.name;
    std::vector<std::pair<std::string, std::vector<std::string>>> runs{
        {ppm2pic, {"in.ppm"}},       {pic2ppm, {"in.pic"}},         {raw2pic, {"in.raw"}},
        {rgbjoin, {"in", "5", "3"}}, {picscale, {"50%", "in.pic"}}, {piccrop, {"2x2-1-1", "in.pic"}}};
    // Standard output first, then the terminal by its name.
    for (std::size_t i = 0, count = runs.size(); i < count; ++i) {
        auto named = runs[i];
        named.second.push_back(screen_name);
        runs.push_back(std::move(named));
    }
    for (const auto& [program, args] : runs) {
        const program_result result = run_on_terminal(terminal, program, args, folder_);
        const std::string name = std::filesystem::path(program).filename().string();
        EXPECT_EQ(result.exit_status, 1) << name;
        EXPECT_EQ(result.err,
                  name + ": will not write a picture to a terminal; name an out file or redirect\n");
    }
}

}  // namespace
