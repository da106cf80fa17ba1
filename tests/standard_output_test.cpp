// Standard output as the programs find it: the input picture itself (appended
// to, or opened read-write), a full device, or a pipe whose reader has gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// Fixture for runs whose standard output is a descriptor the test opened. The test keeps ownership
// of it and closes it after the run.
class standard_output : public temp_folder_test {
   protected:
    // Runs program with standard input empty and standard output on `out`.
    program_result run_onto(const std::string& program, const std::vector<std::string>& args, int out)
    {
        // The slots are standard input, output and error in that order. What the program prints
        // lands behind `out`, so tests look for it there and read only messages from the result.
        return run(program, args,
                   {.descriptors = {inherited_descriptor, out, inherited_descriptor},
                    .input = "",
                    .ignore_broken_pipe = ignore_broken_pipe});
    }
    // Read at each run_onto call, so set it before the call. It is false again for every new test,
    // but keeps its value between runs inside one test.
    bool ignore_broken_pipe = false;
};

// The cases fill this by position, so the order of the members matters.
struct input_as_output_case {
    const char* title;
    std::string program;
    std::vector<std::string> args;
    // Name of the file that is both the program's input and its standard output; "in.ppm" also
    // selects PPM content in place of a picture.
    std::string input;
    std::string err;
    int open_flags;  // how the shell opened the input as standard output
};

// GoogleTest finds this by argument type and shows the title in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const input_as_output_case& c, std::ostream* os)
{
    *os << c.title;
}

class input_as_standard_output : public standard_output,
                                 public ::testing::WithParamInterface<input_as_output_case> {};

// Writing there would change the input; the run is refused before a byte goes out.
TEST_P(input_as_standard_output, is_refused_and_the_input_kept)
{
    const input_as_output_case& c = GetParam();
    const bytes picture = make_picture(5, 3, 7);
    // The PPM holds the same 5 x 3 pixels: its 11-byte text header replaces the 4-byte picture
    // header, and 45 pixel bytes follow.
    const bytes content = c.input == "in.ppm"
                              ? concat(to_bytes("P6\n5 3\n255\n"), bytes(picture.begin() + 4, picture.end()))
                              : picture;
    put(c.input, content);
    // Opened without O_TRUNC, so the input is still whole when the program starts. Under O_RDWR a
    // stray write would land on the header, under O_APPEND after the last pixel.
    const int out = open(path(c.input).c_str(), c.open_flags);
    ASSERT_GE(out, 0);
    const program_result result = run_onto(c.program, c.args, out);
    close(out);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(get(c.input), content);
    // A converter has to refuse before it creates any output, so none of these names may appear.
    for (const char* plane : {"photo.r8", "photo.g8", "photo.b8", "photo.raw"})
        EXPECT_FALSE(exists(plane)) << plane;
}

const std::string pic2ppm_refusal = "pic2ppm: out file is the same file as the picture\n";
// The converters give this same line when they refuse standard output and when writing to it
// fails, so the tests for lost lines expect it too.
const std::string converter_refusal = "ERROR: cannot write standard output\n";

INSTANTIATE_TEST_SUITE_P(
    cases, input_as_standard_output,
    ::testing::Values(
        input_as_output_case{
            "pic2ppm_dash_read_write", pic2ppm, {"p.pic", "-"}, "p.pic", pic2ppm_refusal, O_RDWR},
        input_as_output_case{
            "pic2ppm_dash_append", pic2ppm, {"p.pic", "-"}, "p.pic", pic2ppm_refusal, O_WRONLY | O_APPEND},
        input_as_output_case{
            "pic2ppm_one_name_append", pic2ppm, {"p.pic"}, "p.pic", pic2ppm_refusal, O_WRONLY | O_APPEND},
        input_as_output_case{"ppm2pic_dash_append",
                             ppm2pic,
                             {"in.ppm", "-"},
                             "in.ppm",
                             "ppm2pic: out picture is the same file as the input\n",
                             O_WRONLY | O_APPEND},
        input_as_output_case{
            "rgbsplit_append", rgbsplit, {"photo"}, "photo.pic", converter_refusal, O_WRONLY | O_APPEND},
        input_as_output_case{
            "rawconv_read_write", rawconv, {"photo"}, "photo.pic", converter_refusal, O_RDWR}),
    [](const auto& info) { return std::string(info.param.title); });

// Another file, a device or a pipe on standard output is never the input.
TEST_F(standard_output, that_is_not_the_input_takes_the_picture)
{
    const bytes picture = make_picture(5, 3, 7);
    put("p.pic", picture);
    const int null_device = open("/dev/null", O_WRONLY);
    EXPECT_EQ(run_onto(pic2ppm, {"p.pic", "-"}, null_device).exit_status, 0);
    close(null_device);
    // The three bytes already there must survive in front of the PPM: 3 + 11 + 45 = 59 bytes in
    // all.
    put("other.ppm", {1, 2, 3});
    const int other = open(path("other.ppm").c_str(), O_WRONLY | O_APPEND);
    const program_result appended = run_onto(pic2ppm, {"p.pic"}, other);
    close(other);
    EXPECT_EQ(appended.exit_status, 0);
    EXPECT_EQ(appended.err, "");
    EXPECT_EQ(get("other.ppm"), concat({1, 2, 3}, concat(to_bytes("P6\n5 3\n255\n"),
                                                         bytes(picture.begin() + 4, picture.end()))));
}

// The progress lines would overwrite or follow a converter's own output, and
// two outputs that are one file would lose a plane.
TEST_F(standard_output, that_is_a_converter_output_is_refused_as_are_outputs_that_are_one_file)
{
    put("photo.pic", make_picture(5, 3, 7));
    // photo.g8 is the second plane rgbsplit opens. If the check came only when its turn arrived,
    // photo.r8 would already exist, which the last expectation of this loop rules out.
    for (const auto& [program, output] :
         std::vector<std::pair<std::string, std::string>>{{rgbsplit, "photo.g8"}, {rawconv, "photo.raw"}}) {
        // Two known bytes show both kinds of damage: truncation would remove them and an appended
        // progress line would follow them.
        put(output, {9, 9});
        const int out = open(path(output).c_str(), O_WRONLY | O_APPEND);
        const program_result result = run_onto(program, {"photo"}, out);
        close(out);
        EXPECT_EQ(result.exit_status, 1) << output;
        EXPECT_EQ(result.err, converter_refusal) << output;
        EXPECT_EQ(get(output), (bytes{9, 9})) << output;
        EXPECT_FALSE(exists("photo.r8")) << "no output is opened";
        std::filesystem::remove(path(output));
    }
    for (const bool red_exists : {false, true}) {
        SCOPED_TRACE(red_exists ? "a link to an existing plane" : "a link to a plane still to come");
        // Clears what the previous pass left; create_symlink throws if photo.b8 is still there.
        // Removing a link leaves its target alone, and removing a missing name is no error.
        std::filesystem::remove(path("photo.r8"));
        std::filesystem::remove(path("photo.b8"));
        if (red_exists) put("photo.r8", {7, 7, 7});
        // Without photo.r8 the link dangles, and the two names become one file only once the red
        // plane is created. The refusal must name photo.b8 in both passes.
        std::filesystem::create_symlink("photo.r8", path("photo.b8"));
        const program_result linked = run(rgbsplit, {"photo"});
        EXPECT_EQ(linked.exit_status, 1);
        EXPECT_EQ(linked.out, "ERROR: cannot write photo.b8\n");
        // An existing plane is refused before any output is opened.
        if (red_exists) {
            EXPECT_EQ(get("photo.r8"), (bytes{7, 7, 7}));
        }
    }
}

struct lost_lines_case {
    const char* title;
    std::string program;
    // In the order the converter opens them: the error-line test blocks the first one with a
    // folder and expects the message to name it.
    std::vector<std::string> outputs;
};

void PrintTo(const lost_lines_case& c, std::ostream* os)
{
    *os << c.title;
}

class converter_lines_lost : public standard_output, public ::testing::WithParamInterface<lost_lines_case> {
   protected:
    void expect_complete_outputs(const bytes& picture)
    {
        // For 40 x 30 the picture is 3604 bytes, giving 1200 pixels: each plane must have 1200
        // bytes and the RAW file 32 + 3600 = 3632. Only sizes are compared.
        const std::size_t pixels = (picture.size() - 4) / 3;
        for (const std::string& output : GetParam().outputs) {
            EXPECT_EQ(get(output).size(), output == "photo.raw" ? 32 + 3 * pixels : pixels) << output;
        }
    }
};

// The files are complete and closed, but the progress lines never arrived.
TEST_P(converter_lines_lost, on_a_full_device_is_an_error)
{
    const bytes picture = make_picture(40, 30, 3);
    put("photo.pic", picture);
    // /dev/full opens normally but fails each write for lack of space, so the loss shows only once
    // lines are written out.
    const int full = open("/dev/full", O_WRONLY);
    const program_result result = run_onto(GetParam().program, {"photo"}, full);
    close(full);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, converter_refusal);
    expect_complete_outputs(picture);
}

// A suite of its own, so it needs its own instantiation below; the one for converter_lines_lost
// does not cover it.
class converter_lines_lost_down_a_pipe : public posix_only<converter_lines_lost> {};

TEST_P(converter_lines_lost_down_a_pipe, is_an_error_or_the_broken_pipe_signal)
{
    const bytes picture = make_picture(40, 30, 3);
    put("photo.pic", picture);
    for (const bool ignored : {true, false}) {
        SCOPED_TRACE(ignored ? "broken pipe ignored" : "broken pipe by default");
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        // Closing the read end before the program starts makes its very first write fail, with no
        // dependence on timing.
        close(pipe_ends[0]);
        ignore_broken_pipe = ignored;
        const program_result result = run_onto(GetParam().program, {"photo"}, pipe_ends[1]);
        close(pipe_ends[1]);
        // With the signal ignored the write returns an error that the converter can report. By
        // default the signal ends the process at that write, so no message can follow, yet the
        // outputs must already be complete.
        if (ignored) {
            EXPECT_EQ(result.exit_status, 1);
            EXPECT_EQ(result.err, converter_refusal);
        } else {
            EXPECT_EQ(result.signal, SIGPIPE);
            EXPECT_EQ(result.err, "");
        }
        expect_complete_outputs(picture);
    }
}

// Each ERROR line that standard output could not take goes to standard error
// as it stands, so that a failed run still says why; the title and progress
// lines are not repeated there.
TEST_P(converter_lines_lost_down_a_pipe, leave_each_error_line_on_standard_error)
{
    // The title doubles as the program name in the usage line, so it must match the name the
    // converter prints.
    const std::string name = GetParam().title;
    // Three bytes cannot hold the 4-byte header, which gives the premature EOF line.
    put("cut.pic", {5, 0, 3});
    put("photo.pic", make_picture(4, 2, 1));
    // A folder under the first output's name makes the photo run fail to write. The other runs use
    // different base names or none, so it does not disturb them.
    std::filesystem::create_directory(path(GetParam().outputs.front()));
    struct failing_run {
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<failing_run> runs{
        {{}, "ERROR: usage is '" + program_file_name(name) + " image (.PIC)'\n"},
        {{"nonexist"}, "ERROR: cannot read nonexist.pic\n"},
        {{"cut"}, "ERROR: premature EOF\n"},
        {{"photo"}, "ERROR: cannot write " + GetParam().outputs.front() + "\n"}};
    for (const failing_run& r : runs) {
        SCOPED_TRACE(r.line);
        const int full = open("/dev/full", O_WRONLY);
        const program_result on_full = run_onto(GetParam().program, r.args, full);
        close(full);
        EXPECT_EQ(on_full.exit_status, 1);
        EXPECT_EQ(on_full.err, r.line);

        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        close(pipe_ends[0]);
        // Without this the signal would end the run before it could put its line on standard
        // error.
        ignore_broken_pipe = true;
        const program_result down_a_pipe = run_onto(GetParam().program, r.args, pipe_ends[1]);
        close(pipe_ends[1]);
        EXPECT_EQ(down_a_pipe.exit_status, 1);
        EXPECT_EQ(down_a_pipe.err, r.line);

        // Where standard output works, standard error stays empty.
        const program_result working = run(GetParam().program, r.args);
        EXPECT_EQ(working.exit_status, 1);
        EXPECT_EQ(working.err, "");
        // Only the end is compared, because title or progress lines may come first. The output
        // must be at least as long as the line for the subtraction to hold.
        EXPECT_EQ(working.out.substr(working.out.size() - r.line.size()), r.line);
    }
}

// One list feeds both suites, so a converter added here gets the full-device and the pipe tests
// together.
const std::vector<lost_lines_case> both_converters{
    {"rgbsplit", rgbsplit, {"photo.r8", "photo.g8", "photo.b8"}}, {"rawconv", rawconv, {"photo.raw"}}};
const auto title = [](const auto& info) { return std::string(info.param.title); };
INSTANTIATE_TEST_SUITE_P(both_converters, converter_lines_lost, ::testing::ValuesIn(both_converters), title);
INSTANTIATE_TEST_SUITE_P(both_converters, converter_lines_lost_down_a_pipe,
                         ::testing::ValuesIn(both_converters), title);

}  // namespace
