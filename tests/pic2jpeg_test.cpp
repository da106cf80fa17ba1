// pic2jpeg end to end: its files are cjpeg's, byte for byte, for the same
// pixels and settings (cjpeg is libjpeg-turbo's own encoder, on the same
// library), and its refusals name the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/jpeg_files.h"
#include "tests/support/needs.h"
#include "tests/support/programs.h"
#include "tests/support/self_description.h"
#include "tests/support/temp_folder.h"
#include "tests/support/terminal.h"

namespace {

using namespace testing_support;

// The same pixels as netpbm's file: P6 for a picture, P5 for a mask picture.
bytes as_netpbm(const bytes& picture, bool mask)
{
    // Width and height are 16-bit numbers, low byte first: bytes 44 and 1 give 44 + 1 * 256 = 300.
    // The picture must hold at least these 4 bytes.
    const unsigned width = picture[0] | picture[1] << 8;
    const unsigned height = picture[2] | picture[3] << 8;
    // The 255 is netpbm's largest sample value, which means one byte a sample, so the pixel bytes
    // can follow unchanged. A 17 x 9 colour picture becomes "P6", "17 9", "255" and then 459
    // bytes.
    const std::string header = std::string(mask ? "P5\n" : "P6\n") + std::to_string(width) + " " +
                               std::to_string(height) + "\n255\n";
    return concat(to_bytes(header), bytes(picture.begin() + 4, picture.end()));
}

struct settings_case {
    // Doubles as the test's name in GoogleTest, so it has to be unique within the suite and hold
    // just letters, digits and underscores.
    std::string title;
    std::vector<std::string> options;  // pic2jpeg's
    std::vector<std::string> cjpeg;    // the same settings in cjpeg's words
};

// GoogleTest finds this by argument lookup and shows the title in its output in place of a dump of
// the struct.
void PrintTo(const settings_case& c, std::ostream* os)
{
    *os << c.title;
}

class same_bytes_as_cjpeg : public temp_folder_test, public ::testing::WithParamInterface<settings_case> {};

// Colour pictures and mask pictures of the odd sizes: one pixel, sides that
// fill no block, the widest row a JPEG file takes, and a photograph's
// smoothness at a size of several blocks.
TEST_P(same_bytes_as_cjpeg, for_colour_and_mask_pictures_of_every_shape)
{
    NEEDS_TOOL("cjpeg", "libjpeg-turbo-progs");
    const settings_case& c = GetParam();
    // At 4:2:0 a JPEG file is coded in units of 16 x 16 pixels. 17 x 9 reaches one column into a
    // second unit and fills part of the first one's rows, so the padding at the edges must match
    // cjpeg's as well.
    const std::vector<std::pair<std::string, bytes>> pictures{
        {"1 x 1", make_picture(1, 1, 3)},
        {"17 x 9", make_picture(17, 9, 4)},
        {"65500 x 1", make_picture(65500, 1, 5)},
        {"photo-like 67 x 45", photo_like(67, 45)},
    };
    for (const auto& [title, picture] : pictures) {
        // Each setting is compared 8 times: four pictures, each in colour and as a mask.
        for (const bool mask : {false, true}) {
            SCOPED_TRACE(title + (mask ? ", mask" : ""));
            bytes input = picture;
            if (mask) {
                // The first channel of each pixel: a mask picture of the same size.
                input = first_bytes(picture, 4);
                // Starts past the 4 header bytes and takes one byte in three, so the header's
                // sizes still hold: the 463 bytes of 17 x 9 in colour become 4 + 153 = 157.
                for (std::size_t i = 4; i < picture.size(); i += 3) input.push_back(picture[i]);
            }
            put("in.pic", input);
            put("in.pnm", as_netpbm(input, mask));
            // A fresh copy each round, so that --mask from one round does not carry over to the
            // next.
            std::vector<std::string> args = c.options;
            if (mask) args.push_back("--mask");
            args.insert(args.end(), {"in.pic", "out.jpg"});
            const program_result ours = run(pic2jpeg, args);
            ASSERT_EQ(ours.exit_status, 0) << ours.err;
            EXPECT_EQ(ours.err, "");
            std::vector<std::string> cjpeg_args;
            // A gray file has one component: there is no colour to subsample.
            for (std::size_t i = 0; i < c.cjpeg.size(); ++i) {
                // The value after -sample has to go with it: this step passes over the word and
                // the loop's own step over the value. "-optimize -sample 2x1 -quality 95" becomes
                // "-optimize -quality 95". pic2jpeg still gets its --subsampling along with
                // --mask, so the comparison also holds that the option changes nothing in a gray
                // file.
                if (mask && c.cjpeg[i] == "-sample") {
                    ++i;
                    continue;
                }
                cjpeg_args.push_back(c.cjpeg[i]);
            }
            // cjpeg takes gray or colour from the header of in.pnm, P5 or P6, so it needs no
            // counterpart of --mask.
            cjpeg_args.insert(cjpeg_args.end(), {"-outfile", "cjpeg.jpg", "in.pnm"});
            ASSERT_EQ(run("cjpeg", cjpeg_args).exit_status, 0);
            EXPECT_EQ(get("out.jpg"), get("cjpeg.jpg"));
            EXPECT_EQ(get("in.pic"), input);
        }
    }
}

// Below quality 25 some quantization steps pass 255: cjpeg then writes
// 16-bit tables in an extended sequential file rather than clamp them to
// baseline, and so does pic2jpeg.
INSTANTIATE_TEST_SUITE_P(
    every_option, same_bytes_as_cjpeg,
    ::testing::Values(settings_case{"defaults", {}, {}},
                      settings_case{"quality_1", {"--quality", "1"}, {"-quality", "1"}},
                      settings_case{"quality_10", {"--quality", "10"}, {"-quality", "10"}},
                      settings_case{"quality_24", {"--quality=24"}, {"-quality", "24"}},
                      settings_case{"quality_25", {"--quality", "25"}, {"-quality", "25"}},
                      settings_case{"quality_90", {"--quality", "90"}, {"-quality", "90"}},
                      settings_case{"quality_100", {"--quality", "100"}, {"-quality", "100"}},
                      settings_case{"subsampling_444", {"--subsampling", "444"}, {"-sample", "1x1"}},
                      settings_case{"subsampling_422", {"--subsampling", "422"}, {"-sample", "2x1"}},
                      settings_case{"subsampling_420", {"--subsampling", "420"}, {"-sample", "2x2"}},
                      settings_case{"progressive", {"--progressive"}, {"-progressive"}},
                      settings_case{"optimize", {"--optimize"}, {"-optimize"}},
                      settings_case{"progressive_optimize_444_quality_5",
                                    {"--progressive", "--optimize", "--subsampling", "444", "--quality", "5"},
                                    {"-progressive", "-optimize", "-sample", "1x1", "-quality", "5"}},
                      settings_case{"optimize_422_quality_95",
                                    {"--optimize", "--subsampling", "422", "--quality", "95"},
                                    {"-optimize", "-sample", "2x1", "-quality", "95"}}),
    [](const auto& info) { return info.param.title; });

class pic2jpeg_runs : public temp_folder_test {};

TEST_F(pic2jpeg_runs, what_it_makes_decodes_as_djpeg_decodes_it)
{
    const bytes picture = photo_like(40, 24);
    put("in.pic", picture);
    expect_run(run(pic2jpeg, {"--quality", "90", "in.pic", "out.jpg"}), "", std::nullopt);
    const bytes file = get("out.jpg");
    const bytes decoded = decode_jpeg_as_pic(file);
    // The loop below indexes decoded by the length of picture, so a difference in size has to end
    // the test here.
    ASSERT_EQ(decoded.size(), picture.size());
    // At quality 90 no sample of a smooth picture moves far.
    for (std::size_t i = 4; i < picture.size(); ++i)
        EXPECT_LE(std::abs(int{decoded[i]} - int{picture[i]}), 12) << i;
}

TEST_F(pic2jpeg_runs, refusals_name_the_file_and_make_no_output)
{
    put("a.pic", make_picture(4, 4, 9));
    // The header holds nothing but the two sizes, so the length of the file tells the kinds apart:
    // 4 x 4 is 20 bytes as a mask and 52 in colour.
    put("mask.pic", make_mask(4, 4, 9));
    put("empty.pic", pic_header_bytes(0, 7));
    // One pixel past the limit of 65500, here in the width and below in the height, so that each
    // side is tested by itself.
    put("wide.pic", make_picture(65501, 1, 1));
    put("tall.pic", make_mask(1, 65501, 1));
    const std::string usage =
        "usage: pic2jpeg [--mask] [--quality N] [--subsampling 444|422|420] [--progressive] [--optimize] "
        "[in.pic|-] [out.jpg|-]\n";
    // The rows down to /dev/full have a valid command line and fail on a file, so their message
    // stands alone. From --quality 0 on the command line itself is wrong, and the usage line comes
    // first. An empty value counts as a missing number, while 0, 101 and 9x are numbers refused.
    // The row with ./a.pic shows that another spelling of the input's name is still the input.
    expect_refused(
        pic2jpeg,
        {{{"empty.pic", "x.jpg"},
          "pic2jpeg: empty.pic holds a picture of 0 x 7 pixels: a JPEG file holds 1 to 65500 a side\n"},
         {{"wide.pic", "x.jpg"},
          "pic2jpeg: wide.pic holds a picture of 65501 x 1 pixels: a JPEG file holds 1 to 65500 a side\n"},
         {{"--mask", "tall.pic", "x.jpg"},
          "pic2jpeg: tall.pic holds a picture of 1 x 65501 pixels: a JPEG file holds 1 to 65500 a side\n"},
         {{"mask.pic", "x.jpg"},
          "pic2jpeg: mask.pic holds a mask picture of 4 x 4, not a colour picture: give --mask\n"},
         {{"--mask", "a.pic", "x.jpg"},
          "pic2jpeg: a.pic holds a colour picture of 4 x 4, not a mask picture: leave out --mask\n"},
         {{"none.pic", "x.jpg"}, "pic2jpeg: cannot open none.pic: No such file or directory\n"},
         {{".", "x.jpg"}, "pic2jpeg: cannot open .: Is a directory\n"},
         {{"a.pic", "a.pic"}, "pic2jpeg: out file is the same file as the picture\n"},
         {{"a.pic", "./a.pic"}, "pic2jpeg: out file is the same file as the picture\n"},
         {{"a.pic", "no/x.jpg"}, "pic2jpeg: cannot create no/x.jpg: No such file or directory\n"},
         {{"a.pic", "/dev/full"}, "pic2jpeg: cannot write /dev/full: No space left on device\n"},
         {{"--quality", "0", "a.pic", "x.jpg"}, usage + "pic2jpeg: --quality takes a number from 1 to 100\n"},
         {{"--quality", "101", "a.pic", "x.jpg"},
          usage + "pic2jpeg: --quality takes a number from 1 to 100\n"},
         {{"--quality", "9x", "a.pic", "x.jpg"},
          usage + "pic2jpeg: --quality takes a number from 1 to 100\n"},
         {{"--quality=", "a.pic", "x.jpg"}, usage + "pic2jpeg: option --quality needs a number\n"},
         {{"--subsampling", "411", "a.pic", "x.jpg"},
          usage + "pic2jpeg: --subsampling takes 444, 422 or 420\n"},
         {{"a.pic", "x.jpg", "--quality"}, usage + "pic2jpeg: option --quality needs a number\n"},
         {{"--progressive", "a.pic", "--progressive", "x.jpg"},
          usage + "pic2jpeg: option --progressive is given twice\n"},
         {{"--baseline", "a.pic", "x.jpg"}, usage + "pic2jpeg: unknown option --baseline\n"},
         {{"a.pic", "x.jpg", "y.jpg"}, usage + "pic2jpeg: bad number of arguments\n"}});
    EXPECT_FALSE(exists("x.jpg"));
    // Two rows name a.pic as their output too; a refusal that came after opening it for writing
    // would have emptied it.
    EXPECT_EQ(get("a.pic"), make_picture(4, 4, 9));
}

// The coefficients of 20000 x 20000 pixels are 1.2 GB at 4:2:0 and 0.8 GB
// gray: refused from the header, before a pixel is read; without the two
// options the same header starts a file of one pass.
TEST_F(pic2jpeg_runs, the_whole_picture_options_refuse_past_their_bound)
{
    // printf turns the octal escapes into the bytes 32 and 78, twice: 32 + 78 * 256 = 20000 for
    // the width and for the height. The backslashes are doubled so that C++ leaves the escapes to
    // printf. Those 4 bytes are the whole input.
    const std::string header = "printf '\\040\\116\\040\\116' | ";
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--progressive"},
                                                    {"--optimize"},
                                                    {"--mask", "--optimize", "--progressive"}}) {
        // The program's path is passed as $0, in quotes so that a space in it does no harm. The
        // first line ends as: printf ... | "$0" --progressive - out.jpg. A pipeline's status is
        // that of its last command, so the exit status checked is pic2jpeg's and not printf's.
        std::string line = header + "\"$0\"";
        for (const std::string& option : options) line += " " + option;
        const program_result result = run("/bin/sh", {"-c", line + " - out.jpg", pic2jpeg});
        EXPECT_EQ(result.exit_status, 1) << options[0];
        // No pixel follows the header, so a run that read on before checking the bound would say
        // "truncated" instead.
        EXPECT_EQ(result.err,
                  "pic2jpeg: standard input is too large for --progressive and --optimize: a picture of "
                  "20000 x 20000 needs more than 512 MiB\n");
        EXPECT_FALSE(exists("out.jpg"));
    }
    // The same header without the options: the message about a cut input, in place of the one
    // about size, shows that the bound does not apply to one pass.
    const program_result one_pass = run("/bin/sh", {"-c", header + "\"$0\" - out.jpg", pic2jpeg});
    EXPECT_EQ(one_pass.exit_status, 1);
    EXPECT_EQ(one_pass.err, "pic2jpeg: standard input is truncated\n");
    EXPECT_FALSE(exists("out.jpg"));
}

// A picture cut short through a pipe: the file so far stays on standard
// output, and the run says where it ended.
TEST_F(pic2jpeg_runs, a_picture_cut_in_a_pipe_fails_keeping_what_was_written)
{
    const bytes picture = photo_like(64, 64);
    // The header and 40 of the 64 rows, 192 bytes each: 4 + 7680 = 7684 bytes of 12292. The cut
    // falls between two rows, so a count of whole rows alone has to reveal it.
    put("cut.pic", first_bytes(picture, 4 + 64 * 3 * 40));
    // Without any names pic2jpeg reads standard input and writes standard output. cat puts a pipe
    // in front of it, which has no size to check beforehand, as the stored file would have.
    const program_result result = run("/bin/sh", {"-c", "cat cut.pic | \"$0\"", pic2jpeg});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "pic2jpeg: standard input is truncated\n");
    // FF D8 is the marker that opens a JPEG file. The rest is not compared, as the test leaves
    // open how much of the file gets out before the cut is found.
    EXPECT_EQ(result.out.substr(0, 2), "\xFF\xD8");
}

TEST_F(pic2jpeg_runs, standard_streams)
{
    const bytes picture = photo_like(30, 20);
    put("in.pic", picture);
    expect_run(run(pic2jpeg, {"in.pic", "named.jpg"}), "", std::nullopt);
    // The file made with both names given is the measure for the other ways of calling: no out
    // name, - for the input, and no names at all. All must give the same bytes.
    const bytes made = get("named.jpg");
    const program_result one_name = run(pic2jpeg, {"in.pic"});
    EXPECT_EQ(one_name.exit_status, 0);
    EXPECT_EQ(to_bytes(one_name.out), made);
    expect_run(run("/bin/sh", {"-c", "cat in.pic | \"$0\" - piped.jpg", pic2jpeg}), "", std::nullopt);
    EXPECT_EQ(get("piped.jpg"), made);
    expect_run(run("/bin/sh", {"-c", "\"$0\" < in.pic > redirected.jpg", pic2jpeg}), "", std::nullopt);
    EXPECT_EQ(get("redirected.jpg"), made);
}

// Built on pic2jpeg_runs through posix_only, so the folder helpers stay at hand for the
// pseudo-terminal case.
class pic2jpeg_on_a_terminal : public posix_only<pic2jpeg_runs> {};

TEST_F(pic2jpeg_on_a_terminal, neither_writes_nor_reads_one)
{
    const pseudo_terminal terminal;
    NEEDS(terminal.missing());
    put("in.pic", make_picture(3, 3, 1));
    // The terminal is reached once as standard output and once by its device name, so looking at
    // descriptor 1 alone would miss the second.
    expect_refused_on_terminal(terminal, {{pic2jpeg, {"in.pic"}}, {pic2jpeg, {"in.pic", terminal.name}}},
                               folder_, picture_to_terminal_refusal);
    // Now the terminal is the input, first with no names and then as -.
    expect_refused_on_terminal(terminal, {{pic2jpeg, {}}, {pic2jpeg, {"-", "out.jpg"}}}, folder_,
                               picture_from_terminal_refusal);
    // The last call named out.jpg: the input has to be refused before the output is created, or an
    // empty file would be left.
    EXPECT_FALSE(exists("out.jpg"));
}

// The tests themselves belong to self_description; here they get what they need to know of
// pic2jpeg. Its usage line also stands in refusals_name_the_file_and_make_no_output, so a change
// to the options has to reach both.
INSTANTIATE_TEST_SUITE_P(
    jpeg_writer, self_description,
    ::testing::Values(described_program{
        "pic2jpeg", pic2jpeg,
        "usage: pic2jpeg [--mask] [--quality N] [--subsampling 444|422|420] [--progressive] "
        "[--optimize] [in.pic|-] [out.jpg|-]\n",
        "unknown option --help", "512 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
