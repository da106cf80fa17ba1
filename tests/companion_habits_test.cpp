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

// Each row gives the shared self_description tests a program, its usage line and the complaint
// they expect. wmerge and maskcomp complain about the number of arguments where the other six
// report --help as an unknown option. The first field becomes part of the test's name, so it may
// hold only letters, digits and underscores.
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
        described_program{"picscale", picscale,
                          "usage: picscale [--mask] [--filter NAME] [--fit] [--shrink-only] [--threads N] SIZE "
                          "[in.pic|-] [out.pic|-]\n",
                          "unknown option --help", "mitchell"},
        described_program{"piccrop", piccrop,
                          "usage: piccrop [--mask] [--fill R,G,B|V] WxH+X+Y [in.pic|-] [out.pic|-]\n",
                          "unknown option --help", "negative"}),
    [](const auto& info) { return std::string(info.param.name); });

class converters : public temp_folder_test {};

// Their one argument is a base name, and no argument prints their usage.
TEST_F(converters, take_help_as_a_base_name)
{
    // The program adds ".pic" to whatever it is given, so it looks for a file --help.pic. Its
    // error goes to standard output, not to standard error.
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
        // An empty `in` gives the program an input that ends at once, so a right result can then
        // only come from a file named in the arguments.
        const int input = open(in.empty() ? "/dev/null" : path(in).c_str(), O_RDONLY);
        // O_TRUNC empties out.bin at each call, so bytes of an earlier run cannot be taken for
        // this one's output.
        const int output = open(path("out.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The descriptors stand in the order input, output, error; the last one is left as the
        // test has it.
        const program_result end = run(program, args, {.descriptors = {input, output, inherited_descriptor}});
        // Both descriptors belong to this method, which closes them before it reads the output
        // back by name.
        close(input);
        close(output);
        return {end, get("out.bin")};
    }

    const bytes picture = make_picture(5, 3, 4);
    const bytes ppm = concat(to_bytes("P6\n5 3\n255\n"), bytes(picture.begin() + 4, picture.end()));
    // A 32-byte header (magic, 00 04, width 5 and height 3 with the high byte first, 20 zero
    // bytes) comes before the same pixels as in the picture.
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
    // A row names its input either in the arguments or in `in`, never in both. With no argument or
    // "-" the bytes come through standard input; with a file name standard input is empty. Either
    // way the output must be the same bytes.
    const std::vector<use> uses{
        {ppm2pic, {}, "in.ppm", picture},         {ppm2pic, {"-"}, "in.ppm", picture},
        {ppm2pic, {"-", "-"}, "in.ppm", picture}, {ppm2pic, {"in.ppm"}, "", picture},
        {ppm2pic, {"in.ppm", "-"}, "", picture},  {pic2ppm, {}, "in.pic", ppm},
        {pic2ppm, {"-", "-"}, "in.pic", ppm},     {pic2ppm, {"in.pic"}, "", ppm},
        {raw2pic, {}, "in.raw", picture},         {raw2pic, {"-", "-"}, "in.raw", picture},
        {raw2pic, {"in.raw"}, "", picture},
    };
    for (const use& u : uses) {
        // No argument shows as "(none)"; otherwise the first is shown, and the last as well when
        // there are two.
        const std::string words =
            u.args.empty() ? "(none)" : u.args.front() + (u.args.size() > 1 ? " " + u.args.back() : "");
        SCOPED_TRACE(std::filesystem::path(u.program).filename().string() + " " + words);
        const auto [end, out] = run_filter(u.program, u.args, u.in);
        EXPECT_EQ(end.exit_status, 0);
        EXPECT_EQ(out, u.out);
    }
    // The out file exists, empty, before the run, so this also shows that a named file already
    // there is written over.
    put("x.pic", {});
    EXPECT_EQ(run_filter(ppm2pic, {"-", "x.pic"}, "in.ppm").first.exit_status, 0);
    EXPECT_EQ(get("x.pic"), picture);
    EXPECT_FALSE(exists("-")) << "a dash is never a file name";
}

// Puts posix_only around filter_habit, so the terminal tests keep the same three input files'
// contents.
class filter_habit_on_a_terminal : public posix_only<filter_habit> {};

TEST_F(filter_habit_on_a_terminal, refuses_to_write_a_picture_to_a_terminal)
{
    const pseudo_terminal terminal;
    NEEDS(terminal.missing());
    put("in.ppm", ppm);
    put("in.pic", picture);
    put("in.raw", raw);
    // rgbjoin is given the base name "in" and finds its three inputs by their extensions, so the
    // planes have to lie beside the other in files.
    for (const auto& [name, plane] : plane_files("in", picture)) put(name, plane);
    std::vector<terminal_run> runs{{ppm2pic, {"in.ppm"}},
                                   {pic2ppm, {"in.pic"}},
                                   {raw2pic, {"in.raw"}},
                                   {rgbjoin, {"in", "5", "3"}},
                                   {picscale, {"50%", "in.pic"}},
                                   {piccrop, {"2x2-1-1", "in.pic"}}};
    // Standard output first, then the terminal by its name.
    for (std::size_t i = 0, count = runs.size(); i < count; ++i) {
        // Each run is copied before it is added, because push_back may move the vector's elements
        // and leave a reference into it dangling. The count was taken before the loop, so the six
        // runs become twelve and the added ones are not doubled again.
        terminal_run named = runs[i];
        named.args.push_back(terminal.name);
        runs.push_back(std::move(named));
    }
    expect_refused_on_terminal(terminal, runs, folder_, picture_to_terminal_refusal);
}


// Standard output on a terminal refuses only a picture sent there: a named out
// file is written.
TEST_F(filter_habit_on_a_terminal, writes_a_named_out_file_while_standard_output_is_a_terminal)
{
    const pseudo_terminal terminal;
    NEEDS(terminal.missing());
    put("in.ppm", ppm);
    put("in.pic", picture);
    put("in.raw", raw);
    const std::vector<std::pair<std::string, std::vector<std::string>>> runs{
        {ppm2pic, {"in.ppm", "out.pic"}}, {pic2ppm, {"in.pic", "out.ppm"}}, {raw2pic, {"in.raw", "out.pic"}},
        {picscale, {"5x3", "in.pic", "out.pic"}}};
    for (const auto& [program, args] : runs) {
        SCOPED_TRACE(std::filesystem::path(program).filename().string());
        // ppm2pic, raw2pic and picscale all write out.pic, so a file left by the run before would
        // hide one that wrote nothing.
        std::filesystem::remove(path(args.back()));
        const program_result result = run_on_terminal(terminal, program, args, folder_);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.err, "");
        // picscale is asked for 5x3, the size the picture already has, and must give back the same
        // bytes; that lets it share the expected picture with the converters.
        EXPECT_EQ(get(args.back()), args.back() == "out.ppm" ? ppm : picture);
    }
}

// Standard output in a file of its own (a log) changes nothing of a named out
// file: it is still replaced whole, so an input cut short leaves it as it was.
TEST_F(filter_habit, a_named_out_file_is_replaced_whole_while_standard_output_is_a_file)
{
    const bytes old_picture = make_picture(2, 2, 7);
    // Four bytes are cut from the end, so the header still promises 45 pixel bytes but only 41
    // arrive. The programs can find this out only after they have begun to read pixels.
    const std::string cut_ppm(ppm.begin(), ppm.end() - 4);
    const std::string cut_raw(raw.begin(), raw.end() - 4);
    const std::string cut_picture(picture.begin(), picture.end() - 4);
    const std::vector<std::pair<std::string, std::string>> runs{
        {ppm2pic, cut_ppm}, {raw2pic, cut_raw}, {picscale, cut_picture}};
    for (const auto& [program, input] : runs) {
        SCOPED_TRACE(std::filesystem::path(program).filename().string());
        // The old picture is put back for each program, so each one is judged on its own. It is 2
        // by 2, and so cannot be mistaken for the new 5 by 3 one.
        put("out.pic", old_picture);
        const int log = open(path("log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(log, 0);
        std::vector<std::string> args{"-", "out.pic"};
        // picscale wants its size before the file names; the converters take the names alone.
        if (program == picscale) args.insert(args.begin(), "5x3");
        // The cut bytes are fed through standard input while standard output goes to the log. The
        // log is open and is not the out file, which is the state this test is about.
        const program_result result =
            run(program, args, {.descriptors = {inherited_descriptor, log, inherited_descriptor}, .input = input});
        close(log);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(get("out.pic"), old_picture);
    }
}

// A terminal as the input would wait for typed bytes: standard input with no
// name or "-", and a plane that is a link to the terminal.
TEST_F(filter_habit_on_a_terminal, refuses_to_read_a_picture_from_a_terminal)
{
    const pseudo_terminal terminal;
    NEEDS(terminal.missing());
    // rgbjoin adds .r8, .g8 and .b8 to its base, so links with these names are how a terminal gets
    // in as a plane.
    std::filesystem::create_symlink(terminal.name, path("tty.r8"));
    std::filesystem::create_symlink(terminal.name, path("tty.g8"));
    std::filesystem::create_symlink(terminal.name, path("tty.b8"));
    // The rows reach the terminal in three ways: as standard input with no name or with "-",
    // through the plane links, and by the terminal's own name in the last picinfo row.
    expect_refused_on_terminal(terminal,
                               {{ppm2pic, {}},
                                {ppm2pic, {"-", "out.pic"}},
                                {pic2ppm, {"-", "out.ppm"}},
                                {raw2pic, {}},
                                {raw2pic, {"-", "out.pic"}},
                                {picscale, {"50%"}},
                                {picscale, {"50%", "-", "out.pic"}},
                                {rgbjoin, {"tty", "5", "3", "out.pic"}},
                                {picinfo, {"-"}},
                                {picinfo, {"--json", terminal.name}}},
                               folder_, picture_from_terminal_refusal);
    // Only the pic2ppm row names out.ppm, so its refusal must leave no out file behind.
    EXPECT_FALSE(exists("out.ppm"));
}

}  // namespace
