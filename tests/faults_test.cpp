// Hostile inputs and machine faults, end to end: every one ends with the
// program's own message and exit status 1, and no input is ever changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/converter_cases.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;
using converter_tests::raw_progress;
using converter_tests::rgb_progress;

// Both converters, run on photo.pic, stop with "ERROR: premature EOF".
void expect_premature_eof(const program_result& split, const program_result& raw)
{
    // The converters put their error on standard output, right after the progress lines, so one
    // comparison of `out` covers both the text and its order.
    EXPECT_EQ(split.exit_status, 1);
    EXPECT_EQ(split.out, rgb_progress("photo") + "ERROR: premature EOF\n");
    EXPECT_EQ(raw.exit_status, 1);
    EXPECT_EQ(raw.out, raw_progress("photo") + "ERROR: premature EOF\n");
}

// What a combining program says about input `which` cut to `length` bytes.
std::string combiner_truncation(const std::string& program, int which, std::size_t length)
{
    static const char* names[] = {"picture 1", "picture 2", "mask picture"};
    static const char* width[] = {"too many colums", "different width pictures",
                                  "different width pictures and mask"};
    static const char* height[] = {"too many lines", "different height pictures",
                                   "different height pictures and mask"};
    // The header is four bytes, width before height: a cut to 0 or 1 leaves no whole width, to 2
    // or 3 no whole height, and from 4 on only pixels are short. Input 1 cut to 3 bytes thus gives
    // "different height pictures", cut to 4 "picture 2 is truncated".
    const std::string message = length < 2   ? width[which]
                                : length < 4 ? height[which]
                                             : std::string(names[which]) + " is truncated";
    return program + ": " + message + "\n";
}

// The tests below pass same-sized inputs, so a message about differing widths or heights can come
// only from the cut.
class truncation : public temp_folder_test {
   protected:
    // Runs `program` with each input in `names` cut to every length short of
    // whole in turn, the others whole: status 1 and the message for the cut.
    void expect_every_cut_fails(const std::string& program, const std::vector<std::string>& names,
                                const std::vector<bytes>& inputs, const std::vector<std::string>& args) const
    {
        // `program` may be a path, but messages start with the bare file name.
        const std::string name = std::filesystem::path(program).filename().string();
        for (std::size_t which = 0; which < inputs.size(); ++which) {
            // Length 0 is the empty file, and the whole length is left out because it would
            // succeed. A 3 x 2 colour picture has 4 + 18 = 22 bytes, so it is cut to 0 through 21.
            for (std::size_t length = 0; length < inputs[which].size(); ++length) {
                SCOPED_TRACE(names[which] + " cut to " + std::to_string(length));
                // Every input is written again on each pass; otherwise the last cut of the
                // previous input would still be there when the next one's turn comes.
                for (std::size_t i = 0; i < inputs.size(); ++i)
                    put(names[i], i == which ? first_bytes(inputs[i], length) : inputs[i]);
                const program_result result = run(program, args);
                EXPECT_EQ(result.exit_status, 1);
                EXPECT_EQ(result.err, combiner_truncation(name, static_cast<int>(which), length));
            }
        }
    }
};

TEST_F(truncation, every_length_of_every_wmerge_input_fails)
{
    expect_every_cut_fails(wmerge, {"a.pic", "b.pic"}, {make_picture(3, 2, 1), make_picture(3, 2, 2)},
                           {"a.pic", "b.pic", "2", "3", "out.pic"});
}

TEST_F(truncation, every_length_of_every_maskcomp_input_fails)
{
    // The order matters: an input's position picks its wording in combiner_truncation, so the mask
    // has to be third.
    expect_every_cut_fails(maskcomp, {"p.pic", "b.pic", "m.pic"},
                           {make_picture(3, 2, 1), make_picture(3, 2, 2), make_mask(3, 2, 3)},
                           {"p.pic", "b.pic", "m.pic", "out.pic"});
}

TEST_F(truncation, every_length_of_a_converter_input_fails)
{
    // The converters take the name without ".pic". Their progress lines are expected even when
    // photo.pic is empty.
    const bytes picture = make_picture(3, 2, 1);
    for (std::size_t length = 0; length < picture.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length));
        put("photo.pic", first_bytes(picture, length));
        expect_premature_eof(run(rgbsplit, {"photo"}), run(rawconv, {"photo"}));
    }
}

struct header_case {
    std::uint16_t width;
    std::uint16_t height;
    std::string message;  // of the combining programs; empty for a picture that passes
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case as "2049 x 1"
// instead of dumping its bytes.
void PrintTo(const header_case& c, std::ostream* os)
{
    *os << c.width << " x " << c.height;
}

class header_limits : public temp_folder_test, public ::testing::WithParamInterface<header_case> {};

// Headers at and past every limit, with only a few pixel bytes behind them.
TEST_P(header_limits, fail_cleanly_with_little_data)
{
    const header_case& c = GetParam();
    // Five pixel bytes are too few for any of the sizes listed; even 1 x 2049 needs 6147.
    const bytes picture = concat(pic_header_bytes(c.width, c.height), {1, 2, 3, 4, 5});
    put("a.pic", picture);
    put("b.pic", picture);
    put("photo.pic", picture);
    // 2048 x 2048 passes the size checks, so wmerge goes on to the pixels and finds 5 of 12582912
    // bytes. The first picture is the one reported, though both are equally short.
    const std::string wmerge_message = c.message.empty() ? "picture 1 is truncated" : c.message;
    const program_result blend = run(wmerge, {"a.pic", "b.pic", "1", "1", "out.pic"});
    EXPECT_EQ(blend.exit_status, 1);
    EXPECT_EQ(blend.err, "wmerge: " + wmerge_message + "\n");
    // The converters are expected to name no size limit: even 65535 x 65535 ends as a premature
    // end of file.
    expect_premature_eof(run(rgbsplit, {"photo"}), run(rawconv, {"photo"}));
    EXPECT_EQ(get("a.pic"), picture);
}

// 2048 is the largest side accepted and 2049 the first refused. Where both sides are too large the
// width is reported, so it is checked first. 32767 and 32768 lie on either side of the largest
// signed 16-bit value.
INSTANTIATE_TEST_SUITE_P(
    cases, header_limits,
    ::testing::Values(header_case{2048, 2048, ""}, header_case{2049, 1, "too many colums"},
                      header_case{1, 2049, "too many lines"}, header_case{32767, 32767, "too many colums"},
                      header_case{32768, 32768, "too many colums"}, header_case{1, 32768, "too many lines"},
                      header_case{65535, 65535, "too many colums"}, header_case{65535, 1, "too many colums"}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, hence
        // "2048_x_2048".
        return std::to_string(info.param.width) + "_x_" + std::to_string(info.param.height);
    });

class awkward_files : public temp_folder_test {
   protected:
    void SetUp() override
    {
        // The base class goes first, since the lines after it already create things inside the
        // temporary folder.
        temp_folder_test::SetUp();
        std::filesystem::create_directory(path("folder"));
        // /dev/full opens normally but refuses each write as if the disk were full. That reaches
        // the "unable to write" message, which a name that cannot be opened never does.
        std::filesystem::create_symlink("/dev/full", path("full"));
        put("a.pic", picture);
        put("m.pic", make_mask(4, 4, 3));
    }
    const bytes picture = make_picture(4, 4, 1);
};

TEST_F(awkward_files, unwritable_out_pictures)
{
    // In turn: a folder that does not exist, a name that is itself a folder, a full device, and a
    // 300-byte name, longer than the 255 bytes file systems usually allow.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"missing/out.pic", "unable to open out picture"},
        {"folder", "unable to open out picture"},
        {"full", "unable to write out picture"},
        {std::string(300, 'x'), "unable to open out picture"}};
    for (const auto& [out, message] : cases) {
        SCOPED_TRACE(out);
        const program_result blend = run(wmerge, {"a.pic", "a.pic", "1", "1", out});
        EXPECT_EQ(blend.exit_status, 1);
        EXPECT_EQ(blend.err, "wmerge: " + message + "\n");
        const program_result composite = run(maskcomp, {"a.pic", "a.pic", "m.pic", out});
        EXPECT_EQ(composite.exit_status, 1);
        EXPECT_EQ(composite.err, "maskcomp: " + message + "\n");
    }
    EXPECT_EQ(get("a.pic"), picture);
}

TEST_F(awkward_files, unreadable_inputs)
{
    for (const std::string& input :
         {std::string("folder"), std::string("missing/a.pic"), std::string(300, 'y')}) {
        SCOPED_TRACE(input);
        EXPECT_EQ(run(wmerge, {input, "a.pic", "1", "1", "out.pic"}).err,
                  "wmerge: unable to open picture 1\n");
        EXPECT_EQ(run(wmerge, {"a.pic", input, "1", "1", "out.pic"}).err,
                  "wmerge: unable to open picture 2\n");
        EXPECT_EQ(run(maskcomp, {"a.pic", "a.pic", input, "out.pic"}).err,
                  "maskcomp: unable to open mask picture\n");
        // The converter adds ".pic" itself, so four characters come off first. "missing/a.pic"
        // becomes "missing/a" and the same file is tried; "folder" becomes "fo", and there is no
        // fo.pic; the 300-byte name is back at 300 once extended.
        const program_result split = run(rgbsplit, {input.substr(0, input.size() - 4)});
        EXPECT_EQ(split.exit_status, 1);
        EXPECT_EQ(split.out, "ERROR: cannot read " + input.substr(0, input.size() - 4) + ".pic\n");
    }
    EXPECT_FALSE(exists("out.pic"));
}

// A Windows program is given its arguments in the system's code page.
class names_that_are_bytes : public posix_only<awkward_files> {};

TEST_F(names_that_are_bytes, with_spaces_percent_signs_and_other_bytes)
{
    // Percent signs would show up as garbled output if a name were ever used as a printf format.
    // \xff\xfe is not valid UTF-8, and 200 letters plus an extension still fit in a file name.
    for (const std::string& base : {std::string("my photo"), std::string("100%s %d %n"),
                                    std::string("caf\xc3\xa9 \xff\xfe"), std::string(200, 'z')}) {
        SCOPED_TRACE(base);
        put(base + ".pic", picture);
        const program_result blend = run(wmerge, {base + ".pic", "a.pic", "1", "1", base + ".out"});
        EXPECT_EQ(blend.exit_status, 0);
        EXPECT_EQ(blend.err, "");
        const program_result split = run(rgbsplit, {base});
        EXPECT_EQ(split.exit_status, 0);
        EXPECT_EQ(split.out, rgb_progress(base));
        // One byte for each pixel of the 4 x 4 picture.
        EXPECT_EQ(get(base + ".g8").size(), 16u);
        const program_result missing = run(rawconv, {base + "-none"});
        EXPECT_EQ(missing.out, "ERROR: cannot read " + base + "-none.pic\n");
    }
}

// Eight runs at once of each program, each on files of its own, give the bytes
// of a single run.
TEST_F(awkward_files, concurrent_runs_agree)
{
    constexpr int runs = 8;
    const bytes first = make_picture(300, 200, 5);
    const bytes second = make_picture(300, 200, 6);
    const bytes mask = make_mask(300, 200, 7);
    // One folder more than `runs`: run0 holds the single run that the eight concurrent ones, run1
    // to run8, are compared with.
    for (int i = 0; i <= runs; ++i) {
        const std::string folder = "run" + std::to_string(i);
        std::filesystem::create_directory(path(folder));
        put(folder + "/a.pic", first);
        put(folder + "/b.pic", second);
        put(folder + "/m.pic", mask);
    }
    const auto run_all = [this](const std::string& folder) {
        // The folder goes to each program as an option, because the threads share one working
        // directory and could not each set their own.
        const program_options where{.folder = path(folder)};
        EXPECT_EQ(run_program(wmerge, {"a.pic", "b.pic", "3", "5", "blend.pic"}, where).exit_status, 0);
        EXPECT_EQ(run_program(maskcomp, {"a.pic", "b.pic", "m.pic", "composite.pic"}, where).exit_status, 0);
        // The converters read what the two programs above have just written, so these four calls
        // must stay in order within a folder.
        EXPECT_EQ(run_program(rgbsplit, {"composite"}, where).exit_status, 0);
        EXPECT_EQ(run_program(rawconv, {"blend"}, where).exit_status, 0);
    };
    run_all("run0");
    std::vector<std::thread> threads;
    // std::thread copies both the lambda and the folder name, so the temporary string may end with
    // the statement.
    for (int i = 1; i <= runs; ++i) threads.emplace_back(run_all, "run" + std::to_string(i));
    // All must be joined before the files are compared, and destroying a thread still joinable
    // would end the test program.
    for (std::thread& thread : threads) thread.join();
    for (const std::string name :
         {"blend.pic", "composite.pic", "composite.r8", "composite.g8", "composite.b8", "blend.raw"}) {
        const bytes single = get("run0/" + name);
        // Without this, outputs that were empty in every run would count as equal.
        EXPECT_GT(single.size(), 0u) << name;
        for (int i = 1; i <= runs; ++i) {
            EXPECT_EQ(get("run" + std::to_string(i) + "/" + name), single) << name << " of run " << i;
        }
    }
}

}  // namespace
