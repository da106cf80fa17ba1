/*
 * Runs raw2pic as a program of its own on small Alchemy RAW files and compares its messages and
 * the PIC picture it leaves with the expected bytes. A table of cases, partly built by two
 * helpers, feeds one parameterized test over named files. A second fixture covers what a table row
 * does not: redirections and pipes, space held on disk, and a cut at every length. The constants
 * must stay above the table, which copies them while globals are initialized in order of
 * definition.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/file_cases.h"
#include "tests/support/programs.h"
#include "tests/support/target.h"

namespace {

using namespace testing_support;

// Comes first when the arguments are wrong; the line with the reason follows it.
const std::string usage = "usage: raw2pic [in.raw|-] [out.pic|-]\n";

// 4 x 3 pixels of 3 bytes: 4 + 36 = 40 bytes as PIC and 32 + 36 = 68 as RAW. The cut lengths in
// the cases count on these sizes.
const bytes small = make_picture(4, 3, 1);
const bytes small_raw = raw_file(small);

// Changes a copy taken by value, so the shared constants stay whole and calls can be nested. The
// index is not checked: `at` must lie inside the content.
bytes with(bytes content, std::size_t at, std::uint8_t value)
{
    content[at] = value;
    return content;
}

// Windows says of a name longer than a folder entry can be that it is not there.
std::string too_long_a_name()
{
    return target().windows ? "No such file or directory" : "File name too long";
}

std::string failure(const std::string& message)
{
    return "raw2pic: " + message + "\n";
}

file_case converts(const std::string& title, const bytes& raw, const bytes& picture)
{
    return {.title = title, .args = {"photo.raw", "out.pic"}, .inputs = {{"photo.raw", raw}}, .out = picture};
}

// Leaves .out unset, unlike converts. The message is the bare text, since failure() adds the
// program's name and the newline.
file_case refuses(const std::string& title, const bytes& raw, const std::string& message)
{
    return {.title = title,
            .args = {"photo.raw", "out.pic"},
            .inputs = {{"photo.raw", raw}},
            .err = failure(message)};
}

// Follows the value of the offending byte: byte 20 set to 1 gives "header byte 20 is 0x01, not 0:
// ...".
const std::string extension = ", not 0: palettes and other extensions are not supported";

// The kind of file is judged before its length: the 13 bytes of a_text are fewer than a header,
// yet they are called no RAW file rather than a truncated one. Such messages quote the first six
// bytes, unprintable ones escaped. Byte 7 is the low byte of the version, so setting it to 3 turns
// 0x00 0x04 into 0x00 0x03. pixel_area_cut_short keeps 30 of 36 pixel bytes. A name of 300 bytes
// exceeds the usual limit of 255 for one folder entry; one of 200 does not.
const std::vector<file_case> cases{
    converts("converts", small_raw, small),
    converts("size_0_x_0", raw_file(pic_header_bytes(0, 0)), pic_header_bytes(0, 0)),
    converts("height_0", raw_file(pic_header_bytes(9, 0)), pic_header_bytes(9, 0)),
    converts("bytes_past_the_pixel_area_are_not_read", concat(small_raw, {1, 2, 3}), small),
    refuses("empty", {}, "photo.raw is not an Alchemy RAW file: the input is empty"),
    refuses(
        "a_pic_picture", concat(pic_header_bytes(4, 3), bytes(36, 'Q')),
        "photo.raw is not an Alchemy RAW file: it starts with \"\\x04\\x00\\x03\\x00QQ\", not \"mhwanh\""),
    refuses("a_text", to_bytes("hello, world\n"),
            "photo.raw is not an Alchemy RAW file: it starts with \"hello,\", not \"mhwanh\""),
    refuses("version_3", with(small_raw, 7, 3),
            "photo.raw: Alchemy RAW version 0x00 0x03 is not supported; only 0x00 0x04 is"),
    refuses("a_palette", with(with(small_raw, 20, 1), 21, 0),
            "photo.raw: Alchemy RAW header byte 20 is 0x01" + extension),
    refuses("last_reserved_byte", with(small_raw, 31, 0x80),
            "photo.raw: Alchemy RAW header byte 31 is 0x80" + extension),
    refuses("header_cut_short", first_bytes(small_raw, 20),
            "photo.raw is truncated: the RAW header has 20 of its 32 bytes"),
    refuses("pixel_area_cut_short", first_bytes(small_raw, 32 + 30), "photo.raw is truncated"),
    refuses("huge_header_few_bytes", concat(raw_file(pic_header_bytes(65535, 65535)), {1, 2, 3}),
            "photo.raw is truncated"),
    {.title = "three_names",
     .args = {"photo.raw", "out.pic", "more.pic"},
     .inputs = {{"photo.raw", small_raw}},
     .err = usage + failure("bad number of arguments")},
    {.title = "unknown_option",
     .args = {"--palette", "photo.raw", "out.pic"},
     .inputs = {{"photo.raw", small_raw}},
     .err = usage + failure("unknown option --palette")},
    {.title = "missing_input",
     .args = {"none.raw", "out.pic"},
     .err = failure("cannot open none.raw: No such file or directory")},
    {.title = "input_is_a_folder",
     .args = {"folder", "out.pic"},
     .folders = {"folder"},
     .err = failure("cannot open folder: Is a directory")},
    {.title = "input_name_of_300_bytes",
     .args = {std::string(300, 'r'), "out.pic"},
     .err = failure("cannot open " + std::string(300, 'r') + ": " + too_long_a_name())},
    {.title = "long_names_in_a_folder",
     .args = {"sub/" + std::string(200, 'r'), "out.pic"},
     .inputs = {{"sub/" + std::string(200, 'r'), small_raw}},
     .out = small},
    {.title = "out_is_the_input",
     .args = {"photo.raw", "photo.raw"},
     .inputs = {{"photo.raw", small_raw}},
     .err = failure("out picture is the same file as the input")},
    {.title = "out_is_the_input_by_another_path",
     .args = {"photo.raw", "./photo.raw"},
     .inputs = {{"photo.raw", small_raw}},
     .err = failure("out picture is the same file as the input")},
    {.title = "out_is_a_symbolic_link_to_the_input",
     .args = {"photo.raw", "link.pic"},
     .inputs = {{"photo.raw", small_raw}},
     .links = {{"link.pic", "photo.raw"}},
     .err = failure("out picture is the same file as the input")},
    {.title = "out_is_a_hard_link_to_the_input",
     .args = {"photo.raw", "link.pic"},
     .inputs = {{"photo.raw", small_raw}},
     .links = {{"link.pic", "photo.raw", true}},
     .err = failure("out picture is the same file as the input")},
    {.title = "out_in_a_missing_folder",
     .args = {"photo.raw", "none/out.pic"},
     .inputs = {{"photo.raw", small_raw}},
     .err = failure("cannot create none/out.pic: No such file or directory")},
    {.title = "out_on_a_full_disk",
     .args = {"photo.raw", "/dev/full"},
     .inputs = {{"photo.raw", small_raw}},
     .err = failure("cannot write /dev/full: No space left on device")},
};

class raw2pic_run : public file_case_test {};

TEST_P(raw2pic_run, exit_status_messages_and_out_picture)
{
    run_case(raw2pic);
}

// Titles become test names, so each must be unique and made of letters, digits and underscores
// only.
INSTANTIATE_TEST_SUITE_P(cases, raw2pic_run, ::testing::ValuesIn(cases),
                         [](const auto& info) { return info.param.title; });

class raw2pic_streams : public temp_folder_test {
   protected:
    // Runs before every test, so a test that damages photo.raw cannot spoil the next one. The base
    // comes first because put() needs the folder.
    void SetUp() override
    {
        temp_folder_test::SetUp();
        put("photo.raw", small_raw);
    }
    // A shell line run in the folder, with $0 the program.
    program_result shell(const std::string& line) const { return run("/bin/sh", {"-c", line, raw2pic}); }
};

TEST_F(raw2pic_streams, a_dash_or_a_missing_name_is_standard_input_or_output)
{
    for (const std::string line :
         {"\"$0\" < photo.raw > out.pic", "\"$0\" - - < photo.raw > out.pic", "\"$0\" - out.pic < photo.raw",
          "\"$0\" photo.raw > out.pic", "\"$0\" photo.raw - > out.pic",
          "cat photo.raw | \"$0\" | cat > out.pic"}) {
        SCOPED_TRACE(line);
        // Without this, a picture left by the line before could pass for this line's.
        std::filesystem::remove(path("out.pic"));
        const program_result result = shell(line);
        // The shell gives the status of a pipeline's last command. For the line ending in cat that
        // is cat's own, so there the error text and the picture are what tell about raw2pic.
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(get("out.pic"), small);
    }
}

TEST_F(raw2pic_streams, an_out_picture_that_is_the_input_by_way_of_a_standard_stream_is_refused)
{
    // The redirections append because a plain > would empty photo.raw before the program starts,
    // leaving no input to compare.
    for (const std::string line : {"\"$0\" photo.raw >> photo.raw", "\"$0\" - photo.raw < photo.raw",
                                   "\"$0\" < photo.raw >> photo.raw"}) {
        SCOPED_TRACE(line);
        const program_result result = shell(line);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.err, "raw2pic: out picture is the same file as the input\n");
        // The refusal must come before anything is written: appended output would make the file
        // longer than small_raw.
        EXPECT_EQ(get("photo.raw"), small_raw);
    }
}

TEST_F(raw2pic_streams, a_pipe_that_ends_early_is_truncated)
{
    const program_result result = shell("head -c 40 photo.raw | \"$0\" > out.pic");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "raw2pic: standard input is truncated\n");
    // Of the 40 bytes let through, 32 are the header and 8 are pixels, so the picture has its
    // 4-byte header and those 8. The shell opened out.pic itself, so what was written stays.
    EXPECT_EQ(get("out.pic"), first_bytes(small, 4 + 8));
}

// The header announces 12.8 GB; the out picture is set space aside for the
// first MiBs of it and gives it back when the input runs out.
// An out picture with a second name is written in place (a rename would part
// the names), so what came stays written there.
TEST_F(raw2pic_streams, a_huge_header_with_few_bytes_leaves_no_space_set_aside)
{
    put("huge.raw", concat(raw_file(pic_header_bytes(65535, 65535)), bytes(5000, 7)));
    // The file must exist before the run, as a hard link can only be made to an existing one.
    put("out.pic", {});
    std::filesystem::create_hard_link(path("out.pic"), path("second name.pic"));
    const program_result result = run(raw2pic, {"huge.raw", "out.pic"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "raw2pic: huge.raw is truncated\n");
    EXPECT_EQ(get("out.pic"), concat(pic_header_bytes(65535, 65535), bytes(5000, 7)));
    struct stat status {};
    ASSERT_EQ(stat(path("out.pic").c_str(), &status), 0);
    // st_blocks counts units of 512 bytes. The picture holds 5004 bytes, so 64 KiB leaves room for
    // the file system's rounding but not for MiBs still set aside. The file's size alone would not
    // show them.
    EXPECT_LE(static_cast<std::uint64_t>(status.st_blocks) * 512, std::uint64_t{64} << 10);
}

// Cut at every length: the header's own line while it is incomplete, then the
// pixel area's; the out picture is never made.
TEST_F(raw2pic_streams, every_length_of_a_raw_file_short_of_whole_fails)
{
    // 3 x 2 pixels make 32 + 18 = 50 bytes, so the cuts run from 0 to 49 and the whole file is
    // left out.
    const bytes raw = raw_file(make_picture(3, 2, 5));
    for (std::size_t length = 0; length < raw.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length));
        put("cut.raw", first_bytes(raw, length));
        // The checks below that no picture exists must speak of this run alone.
        std::filesystem::remove(path("out.pic"));
        const program_result result = run(raw2pic, {"cut.raw", "out.pic"});
        EXPECT_EQ(result.exit_status, 1);
        if (length == 0) {
            EXPECT_EQ(result.err, "raw2pic: cut.raw is not an Alchemy RAW file: the input is empty\n");
            EXPECT_FALSE(exists("out.pic"));
        } else if (length < 32) {
            EXPECT_EQ(result.err, "raw2pic: cut.raw is truncated: the RAW header has " +
                                      std::to_string(length) + " of its 32 bytes\n");
            EXPECT_FALSE(exists("out.pic"));
        } else {
            EXPECT_EQ(result.err, "raw2pic: cut.raw is truncated\n");
            EXPECT_FALSE(exists("out.pic"));
        }
    }
}

}  // namespace
