// Runs started with standard input, output or error closed: files the program
// opens must never land on descriptors 0, 1 and 2, or the messages meant for
// those would be written into them; and a result for a closed standard output
// is a failure, not lost in silence.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

class closed_descriptors : public posix_only<> {
   protected:
    program_result run_closed(const std::string& program, const std::vector<std::string>& args)
    {
        return run(program, args, {.descriptors = {closed_descriptor, closed_descriptor, closed_descriptor}});
    }
};

// A base name this long makes the progress lines outgrow the standard output's
// buffer, so they leave at once: on a descriptor that a plane file took, they
// would be written into it.
TEST_F(closed_descriptors, keep_progress_lines_out_of_the_converters_files)
{
    std::string base;
    for (int level = 0; level < 12; ++level) base += std::string(200, static_cast<char>('a' + level)) + "/";
    std::filesystem::create_directories(path(base));
    base += "photo";
    const bytes picture = make_picture(1, 1, 5);
    put(base + ".pic", picture);
    EXPECT_EQ(run_closed(rgbsplit, {base}).exit_status, 0);
    EXPECT_EQ(get(base + ".r8"), bytes{picture[4]});
    EXPECT_EQ(get(base + ".g8"), bytes{picture[5]});
    EXPECT_EQ(get(base + ".b8"), bytes{picture[6]});
    EXPECT_EQ(run_closed(rawconv, {base}).exit_status, 0);
    EXPECT_EQ(get(base + ".raw").size(), 32u + 3u);
}

// A failure's message must not be appended to the out picture: it keeps
// exactly its header and the whole rows.
TEST_F(closed_descriptors, keep_messages_out_of_the_out_picture)
{
    const bytes first = make_picture(4, 3, 1);
    const bytes second = make_picture(4, 3, 2);
    put("a.pic", first);
    put("short.pic", first_bytes(second, 4 + 12 * 2 + 5));
    put("m.pic", make_mask(4, 3, 3));
    EXPECT_EQ(run_closed(wmerge, {"a.pic", "short.pic", "1", "1", "out.pic"}).exit_status, 1);
    EXPECT_EQ(get("out.pic").size(), 4u + 12u * 2);
    std::filesystem::remove(path("out.pic"));
    EXPECT_EQ(run_closed(maskcomp, {"a.pic", "short.pic", "m.pic", "out.pic"}).exit_status, 1);
    EXPECT_EQ(get("out.pic").size(), 4u + 12u * 2);
}

TEST_F(closed_descriptors, still_let_a_whole_run_succeed)
{
    const bytes picture = make_picture(4, 3, 1);
    put("a.pic", picture);
    EXPECT_EQ(run_closed(wmerge, {"a.pic", "a.pic", "1", "1", "out.pic"}).exit_status, 0);
    EXPECT_EQ(get("out.pic"), picture);
    EXPECT_EQ(run_closed(pic2ppm, {"a.pic", "a.ppm"}).exit_status, 0);
    EXPECT_EQ(get("a.ppm").size(), 11u + 36u);
}

// Standard output closed: what a program writes there reaches no one, though
// the null device stands in for the descriptor. A picture or lines bound for
// it, by "-", by no name or by a name that leads to it, fail the run.
struct closed_output_case {
    std::string title;
    std::string program;
    std::vector<std::string> args;
    std::string err;
};

void PrintTo(const closed_output_case& c, std::ostream* os)
{
    *os << c.title;
}

class closed_standard_output : public posix_only<>, public ::testing::WithParamInterface<closed_output_case> {
   protected:
    program_result run_without_output(const std::string& program, const std::vector<std::string>& args)
    {
        return run(program, args,
                   {.descriptors = {inherited_descriptor, closed_descriptor, inherited_descriptor}});
    }
    void put_inputs()
    {
        put("photo.pic", make_picture(2, 2, 4));
        put("m.pic", make_mask(2, 2, 5));
        ASSERT_EQ(run(rgbsplit, {"photo"}).exit_status, 0);
        ASSERT_EQ(run(rawconv, {"photo"}).exit_status, 0);
        ASSERT_EQ(run(pic2ppm, {"photo.pic", "photo.ppm"}).exit_status, 0);
    }
};

TEST_P(closed_standard_output, fails_the_run_with_the_reason)
{
    const closed_output_case& c = GetParam();
    put_inputs();
    const program_result result = run_without_output(c.program, c.args);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, c.err);
}

const std::string bad_descriptor = ": cannot write standard output: Bad file descriptor\n";

INSTANTIATE_TEST_SUITE_P(
    cases, closed_standard_output,
    ::testing::Values(
        closed_output_case{"picscale", picscale, {"2x2", "photo.pic"}, "picscale" + bad_descriptor},
        closed_output_case{"picscale_dash", picscale, {"2x2", "photo.pic", "-"}, "picscale" + bad_descriptor},
        closed_output_case{"picscale_dev_stdout",
                           picscale,
                           {"2x2", "photo.pic", "/dev/stdout"},
                           "picscale" + bad_descriptor},
        closed_output_case{"picscale_proc_fd_1",
                           picscale,
                           {"2x2", "photo.pic", "/proc/self/fd/1"},
                           "picscale" + bad_descriptor},
        closed_output_case{"pic2ppm", pic2ppm, {"photo.pic"}, "pic2ppm" + bad_descriptor},
        closed_output_case{"ppm2pic", ppm2pic, {"photo.ppm", "-"}, "ppm2pic" + bad_descriptor},
        closed_output_case{"rgbjoin", rgbjoin, {"photo", "2", "2"}, "rgbjoin" + bad_descriptor},
        closed_output_case{"raw2pic", raw2pic, {"photo.raw"}, "raw2pic" + bad_descriptor},
        closed_output_case{"picinfo", picinfo, {"photo.pic"}, "picinfo" + bad_descriptor},
        closed_output_case{"picinfo_json", picinfo, {"--json", "photo.pic"}, "picinfo" + bad_descriptor},
        closed_output_case{"wmerge_dev_stdout",
                           wmerge,
                           {"photo.pic", "photo.pic", "1", "1", "/dev/stdout"},
                           "wmerge: unable to open out picture\n"},
        closed_output_case{"maskcomp_proc_fd_1",
                           maskcomp,
                           {"photo.pic", "photo.pic", "m.pic", "/proc/self/fd/1"},
                           "maskcomp: unable to open out picture\n"}),
    [](const auto& info) { return info.param.title; });

TEST_F(closed_standard_output, loses_no_answer_to_help_or_version)
{
    for (const auto& [program, name] :
         {std::pair{wmerge, "wmerge"}, std::pair{maskcomp, "maskcomp"}, std::pair{picscale, "picscale"},
          std::pair{picinfo, "picinfo"}, std::pair{pic2ppm, "pic2ppm"}, std::pair{ppm2pic, "ppm2pic"},
          std::pair{rgbjoin, "rgbjoin"}, std::pair{raw2pic, "raw2pic"}}) {
        for (const char* word : {"--help", "--version"}) {
            const program_result result = run_without_output(program, {word});
            EXPECT_EQ(result.exit_status, 1) << name << " " << word;
            EXPECT_EQ(result.err, name + bad_descriptor) << name << " " << word;
        }
    }
}

// The null device named as the output is the user's choice, and a run that
// writes nothing to standard output does not care that it is closed.
TEST_F(closed_standard_output, leaves_runs_that_write_elsewhere_alone)
{
    put_inputs();
    for (const auto& [program, args] :
         {std::pair{picscale, std::vector<std::string>{"2x2", "photo.pic", "/dev/null"}},
          std::pair{picscale, std::vector<std::string>{"2x2", "photo.pic", "o.pic"}},
          std::pair{wmerge, std::vector<std::string>{"photo.pic", "photo.pic", "1", "1", "/dev/null"}},
          std::pair{pic2ppm, std::vector<std::string>{"photo.pic", "/dev/null"}}}) {
        const program_result result = run_without_output(program, args);
        EXPECT_EQ(result.exit_status, 0) << program << " " << args.back();
        EXPECT_EQ(result.err, "") << program << " " << args.back();
    }
    EXPECT_EQ(get("o.pic"), make_picture(2, 2, 4));
}

}  // namespace
