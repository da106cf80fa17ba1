/*
 * Runs rgbsplit and rawconv as programs in a folder of their own and compares exit status,
 * messages and every file left behind. Each table row describes one run: its input files, the
 * folders made beforehand, the text expected and the files expected afterwards. Small helpers work
 * out the expected planes, raw files and progress text from the input picture, apart from the
 * converters' own code. Two further tests set up links, which a row cannot describe.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

using file_map = std::map<std::string, bytes>;

// The title comes before the usage error and the progress lines, but not before an error about a
// file that cannot be opened.
const std::string rgb_title = "PIC to RGB converter\n";
const std::string raw_title = "PIC to Alchemy RAW converter\n";

// What rgbsplit prints once its input and all three outputs are open. A run that fails to open one
// prints only the error; a run that finds the input too short prints this first and then the
// error. The extensions are shown in capitals, while the files have small letters.
std::string rgb_progress(const std::string& base)
{
    return rgb_title + "Reading PIC " + base + ".pic\nWriting " + base + " (.R8 .G8 .B8)\n";
}

// The same for rawconv, which names its one output file in full.
std::string raw_progress(const std::string& base)
{
    return raw_title + "Reading PIC " + base + ".pic\nWriting RAW " + base + ".raw\n";
}

// The plane files of a picture's first `pixels` pixels, named from base.
file_map planes(const std::string& base, const bytes& picture, std::size_t pixels)
{
    // All three names are entered even when pixels is 0, because the converters create their plane
    // files before they read any pixel. Empty files are therefore expected, not missing ones.
    file_map files{{base + ".r8", {}}, {base + ".g8", {}}, {base + ".b8", {}}};
    for (std::size_t j = 0; j < pixels; ++j) {
        // Pixel j starts at byte 4 + 3 * j, behind the 4-byte header: pixel 2 has its red at byte
        // 10, green at 11 and blue at 12.
        files[base + ".r8"].push_back(picture[4 + 3 * j]);
        files[base + ".g8"].push_back(picture[4 + 3 * j + 1]);
        files[base + ".b8"].push_back(picture[4 + 3 * j + 2]);
    }
    return files;
}

// The number of pixels comes from the length of the bytes, not from the header. The 4 by 3 picture
// has 40 bytes, so (40 - 4) / 3 gives 12. The picture must hold whole pixels and no surplus.
file_map whole_planes(const std::string& base, const bytes& picture)
{
    return planes(base, picture, (picture.size() - 4) / 3);
}

// Builds the expected raw file: a 32-byte header and then the pixels as they stand in the picture.
// A picture that is only a header gives just the 32 bytes.
bytes raw_file(const bytes& picture)
{
    bytes raw = to_bytes("mhwanh");
    // A picture stores width and height with the low byte first, a raw file with the high byte
    // first, so each pair is swapped. For 640 by 480 the bytes 80 02 E0 01 become 02 80 01 E0.
    raw.insert(raw.end(), {0x00, 0x04, picture[1], picture[0], picture[3], picture[2]});
    // Twelve bytes are written so far; the other 20 of the header are zero.
    raw.resize(32, 0x00);
    raw.insert(raw.end(), picture.begin() + 4, picture.end());
    return raw;
}

// One run of a converter with all it needs and all it should leave. A file belongs in inputs or in
// outputs, never in both, since the test adds up the two counts.
struct converter_case {
    std::string title;
    std::string program;
    std::vector<std::string> args;
    file_map inputs;                   // written before the run
    std::vector<std::string> folders;  // made before the run
    // Errors are expected here too, as the converters print them on standard output; the test
    // wants standard error empty in each case.
    std::string out;                   // standard output, to the byte
    int exit_status;
    file_map outputs;  // every other file there afterwards
    // The name the program is told it was started by, for the rows whose usage message must show
    // it. It stands last with a default so that the other rows can leave it out.
    std::string invocation_name = {};
};

// Keeps a failure readable: the title is printed instead of whole pictures, the largest of which
// has 1.2 million bytes.
void PrintTo(const converter_case& c, std::ostream* os)
{
    *os << c.title;
}

// The folder fixture is already a test class, so only the parameter interface is added;
// TestWithParam would bring in a second test base.
class converter_run : public temp_folder_test, public ::testing::WithParamInterface<converter_case> {};

// Sets up the folder, runs the program once and then looks at everything it could have changed:
// its status, both output streams, the inputs, the expected outputs and the number of files. Most
// of the checks do not stop the test, so one run can show several differences.
TEST_P(converter_run, exit_status_messages_and_files)
{
    const converter_case& c = GetParam();
    // Folders come first because some inputs lie in them, such as sub/photo.pic.
    for (const std::string& folder : c.folders) std::filesystem::create_directories(path(folder));
    for (const auto& [name, content] : c.inputs) put(name, content);
    const program_result result = run(c.program, c.args, c.invocation_name);
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    // The inputs are read again after the run, as a converter must leave its picture as it found
    // it even when it fails.
    for (const auto& [name, content] : c.inputs)
        EXPECT_EQ(get(name), content) << "input " << name << " changed";
    for (const auto& [name, content] : c.outputs) {
        // A missing file ends the test here with its name, before get is asked to read it.
        ASSERT_TRUE(exists(name)) << name;
        EXPECT_EQ(get(name), content) << name;
    }
    // Only regular files are counted, in subfolders too. Folders do not count, so the ones that
    // stand in the way of an output, such as a folder named photo.r8, do not upset the sum.
    std::size_t regular_files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
        regular_files += entry.is_regular_file() ? 1 : 0;
    }
    // The files in inputs and outputs were all checked by name above, so a count that is too high
    // means a file that no row expects, such as a temporary one.
    EXPECT_EQ(regular_files, c.inputs.size() + c.outputs.size()) << "unexpected files left behind";
}

// The paths of the two programs come from macros that the build must define.
const std::string rgbsplit = RGBSPLIT_PROGRAM;
const std::string rawconv = RAWCONV_PROGRAM;

const bytes small = make_picture(4, 3, 1);
// The number in a name is the picture's count of pixels, chosen around the chunks in which the
// programs work. 20000 is exactly one chunk for rawconv, and for rgbsplit one chunk of 18000 and a
// rest of 2000.
const bytes n_20000 = make_picture(200, 100, 2);
const bytes n_18000 = make_picture(180, 100, 3);
// 59 * 339 is 20001, one pixel more than a rawconv chunk, so its second chunk holds a single
// pixel.
const bytes n_20001 = make_picture(59, 339, 4);
// One row of 40000 pixels is longer than a chunk of either program, so a row has to be split
// between chunks. The width is also above 32767 and would turn negative in a signed 16-bit number.
const bytes wide = make_picture(40000, 1, 5);
const bytes vga = make_picture(640, 480, 6);
const bytes n_40000 = make_picture(200, 200, 7);
// 800 * 500 pixels fill 20 rawconv chunks, or 22 of rgbsplit and a rest, enough to cut the input
// after many whole chunks.
const bytes n_400000 = make_picture(800, 500, 8);
// With its extension the file name has 84 characters, to show that a long base name is neither cut
// nor refused.
const std::string long_base = std::string(80, 'n');
// What rgbsplit leaves when it has opened its outputs but written no pixel: three files of length
// 0.
const file_map empty_planes = {{"photo.r8", {}}, {"photo.g8", {}}, {"photo.b8", {}}};

// The converters name themselves as they were started: on Windows with ".exe".
const std::string rgb_usage =
    rgb_title + "ERROR: usage is '" + program_file_name("rgbsplit") + " image (.PIC)'\n";
// The usage is printed after the title, and the whole goes to standard output with exit status 1.
const std::string raw_usage =
    raw_title + "ERROR: usage is '" + program_file_name("rawconv") + " image (.PIC)'\n";

// A folder with an output's name makes that output fail to open. Outputs are opened red, green,
// blue, so when blue fails, empty red and green files stay behind. Pixels are written in whole
// chunks of 18000: an input cut after 95000 pixels leaves 5 chunks, 90000 pixels, in each plane,
// and one cut after 17999 leaves none. A width or height of 0 is no error and gives empty planes.
// Bytes after the last pixel are ignored. ".pic" is added even to a name that already ends in it.
INSTANTIATE_TEST_SUITE_P(
    rgbsplit_cases, converter_run,
    ::testing::Values(
        converter_case{"no_argument", rgbsplit, {}, {}, {}, rgb_usage, 1, {}},
        converter_case{"two_arguments", rgbsplit, {"a", "b"}, {}, {}, rgb_usage, 1, {}},
        converter_case{"usage_shows_what_follows_the_last_backslash",
                       rgbsplit,
                       {},
                       {},
                       {},
                       rgb_title + "ERROR: usage is 'RGBSPLIT.EXE image (.PIC)'\n",
                       1,
                       {},
                       "C:\\TOOLS\\RGBSPLIT.EXE"},
        converter_case{"cannot_read", rgbsplit, {"photo"}, {}, {}, "ERROR: cannot read photo.pic\n", 1, {}},
        converter_case{"input_is_a_folder",
                       rgbsplit,
                       {"photo"},
                       {},
                       {"photo.pic"},
                       "ERROR: cannot read photo.pic\n",
                       1,
                       {}},
        converter_case{"cannot_write_red",
                       rgbsplit,
                       {"photo"},
                       {{"photo.pic", small}},
                       {"photo.r8"},
                       "ERROR: cannot write photo.r8\n",
                       1,
                       {}},
        converter_case{"cannot_write_green",
                       rgbsplit,
                       {"photo"},
                       {{"photo.pic", small}},
                       {"photo.g8"},
                       "ERROR: cannot write photo.g8\n",
                       1,
                       {{"photo.r8", {}}}},
        converter_case{"cannot_write_blue",
                       rgbsplit,
                       {"photo"},
                       {{"photo.pic", small}},
                       {"photo.b8"},
                       "ERROR: cannot write photo.b8\n",
                       1,
                       {{"photo.r8", {}}, {"photo.g8", {}}}},
        converter_case{"three_byte_input",
                       rgbsplit,
                       {"photo"},
                       {{"photo.pic", {4, 0, 3}}},
                       {},
                       rgb_progress("photo") + "ERROR: premature EOF\n",
                       1,
                       empty_planes},
        converter_case{"small",
                       rgbsplit,
                       {"photo"},
                       {{"photo.pic", small}},
                       {},
                       rgb_progress("photo"),
                       0,
                       whole_planes("photo", small)},
        converter_case{"full_chunk_and_rest",
                       rgbsplit,
                       {"photo"},
                       {{"photo.pic", n_20000}},
                       {},
                       rgb_progress("photo"),
                       0,
                       whole_planes("photo", n_20000)},
        converter_case{"exactly_one_chunk",
                       rgbsplit,
                       {"photo"},
                       {{"photo.pic", n_18000}},
                       {},
                       rgb_progress("photo"),
                       0,
                       whole_planes("photo", n_18000)},
        converter_case{"n_20001",
                       rgbsplit,
                       {"photo"},
                       {{"photo.pic", n_20001}},
                       {},
                       rgb_progress("photo"),
                       0,
                       whole_planes("photo", n_20001)},
        converter_case{"width_40000",
                       rgbsplit,
                       {"photo"},
                       {{"photo.pic", wide}},
                       {},
                       rgb_progress("photo"),
                       0,
                       whole_planes("photo", wide)},
        converter_case{"width_0",
                       rgbsplit,
                       {"photo"},
                       {{"photo.pic", pic_header_bytes(0, 500)}},
                       {},
                       rgb_progress("photo"),
                       0,
                       empty_planes},
        converter_case{"height_0",
                       rgbsplit,
                       {"photo"},
                       {{"photo.pic", pic_header_bytes(500, 0)}},
                       {},
                       rgb_progress("photo"),
                       0,
                       empty_planes},
        converter_case{"surplus_ignored",
                       rgbsplit,
                       {"photo"},
                       {{"photo.pic", concat(small, {1, 2, 3})}},
                       {},
                       rgb_progress("photo"),
                       0,
                       whole_planes("photo", small)},
        converter_case{"pic_extension_doubled",
                       rgbsplit,
                       {"photo.pic"},
                       {{"photo.pic.pic", small}},
                       {},
                       rgb_progress("photo.pic"),
                       0,
                       whole_planes("photo.pic", small)},
        converter_case{"base_name_in_a_folder",
                       rgbsplit,
                       {"sub/photo"},
                       {{"sub/photo.pic", small}},
                       {"sub"},
                       rgb_progress("sub/photo"),
                       0,
                       whole_planes("sub/photo", small)},
        converter_case{"long_base_name",
                       rgbsplit,
                       {long_base},
                       {{long_base + ".pic", small}},
                       {},
                       rgb_progress(long_base),
                       0,
                       whole_planes(long_base, small)},
        converter_case{"truncated_in_first_chunk",
                       rgbsplit,
                       {"photo"},
                       {{"photo.pic", first_bytes(n_20000, 4 + 3 * 17999)}},
                       {},
                       rgb_progress("photo") + "ERROR: premature EOF\n",
                       1,
                       empty_planes},
        converter_case{"truncated_in_second_chunk_keeps_the_first",
                       rgbsplit,
                       {"photo"},
                       {{"photo.pic", first_bytes(n_40000, 4 + 3 * 30000)}},
                       {},
                       rgb_progress("photo") + "ERROR: premature EOF\n",
                       1,
                       planes("photo", n_40000, 18000)},
        converter_case{"truncated_after_many_chunks_keeps_the_whole_ones",
                       rgbsplit,
                       {"photo"},
                       {{"photo.pic", first_bytes(n_400000, 4 + 3 * 95000)}},
                       {},
                       rgb_progress("photo") + "ERROR: premature EOF\n",
                       1,
                       planes("photo", n_400000, 90000)},
        converter_case{"huge_header_few_bytes",
                       rgbsplit,
                       {"photo"},
                       {{"photo.pic", concat(pic_header_bytes(65535, 65535), {1, 2, 3, 4, 5})}},
                       {},
                       rgb_progress("photo") + "ERROR: premature EOF\n",
                       1,
                       empty_planes}),
    [](const auto& info) { return info.param.title; });

// The chunk here is 20000 pixels: an input cut after 330000 keeps 16 chunks, 320000 pixels, behind
// the 32-byte header. The header is written as soon as the picture's own has been read, so an
// input without enough pixels for its first chunk leaves exactly 32 bytes, while one that breaks
// off inside its 4-byte header leaves an empty file. The last row claims 65535 by 65535 pixels and
// has 3 bytes, so the converter must fail by running out of input, not over the size.
INSTANTIATE_TEST_SUITE_P(
    rawconv_cases, converter_run,
    ::testing::Values(
        converter_case{"no_argument", rawconv, {}, {}, {}, raw_usage, 1, {}},
        converter_case{"usage_shows_what_follows_the_last_backslash",
                       rawconv,
                       {"a", "b"},
                       {},
                       {},
                       raw_title + "ERROR: usage is 'RAWCONV.EXE image (.PIC)'\n",
                       1,
                       {},
                       "C:\\TOOLS\\RAWCONV.EXE"},
        converter_case{"cannot_read", rawconv, {"photo"}, {}, {}, "ERROR: cannot read photo.pic\n", 1, {}},
        converter_case{"cannot_write",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", small}},
                       {"photo.raw"},
                       "ERROR: cannot write photo.raw\n",
                       1,
                       {}},
        converter_case{"three_byte_input",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", {4, 0, 3}}},
                       {},
                       raw_progress("photo") + "ERROR: premature EOF\n",
                       1,
                       {{"photo.raw", {}}}},
        converter_case{"vga",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", vga}},
                       {},
                       raw_progress("photo"),
                       0,
                       {{"photo.raw", raw_file(vga)}}},
        converter_case{"exactly_one_chunk",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", n_20000}},
                       {},
                       raw_progress("photo"),
                       0,
                       {{"photo.raw", raw_file(n_20000)}}},
        converter_case{"n_20001",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", n_20001}},
                       {},
                       raw_progress("photo"),
                       0,
                       {{"photo.raw", raw_file(n_20001)}}},
        converter_case{"width_40000",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", wide}},
                       {},
                       raw_progress("photo"),
                       0,
                       {{"photo.raw", raw_file(wide)}}},
        converter_case{"width_0",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", pic_header_bytes(0, 7)}},
                       {},
                       raw_progress("photo"),
                       0,
                       {{"photo.raw", raw_file(pic_header_bytes(0, 7))}}},
        converter_case{"pic_extension_doubled",
                       rawconv,
                       {"photo.pic"},
                       {{"photo.pic.pic", small}},
                       {},
                       raw_progress("photo.pic"),
                       0,
                       {{"photo.pic.raw", raw_file(small)}}},
        converter_case{"long_base_name_in_a_folder",
                       rawconv,
                       {"sub/" + long_base},
                       {{"sub/" + long_base + ".pic", small}},
                       {"sub"},
                       raw_progress("sub/" + long_base),
                       0,
                       {{"sub/" + long_base + ".raw", raw_file(small)}}},
        converter_case{"truncated_pixels",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", concat(pic_header_bytes(2, 2), {1, 2, 3, 4, 5, 6})}},
                       {},
                       raw_progress("photo") + "ERROR: premature EOF\n",
                       1,
                       {{"photo.raw", first_bytes(raw_file(make_picture(2, 2, 0)), 32)}}},
        converter_case{"truncated_in_second_chunk_keeps_the_first",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", first_bytes(n_40000, 4 + 3 * 30000)}},
                       {},
                       raw_progress("photo") + "ERROR: premature EOF\n",
                       1,
                       {{"photo.raw", first_bytes(raw_file(n_40000), 32 + 3 * 20000)}}},
        converter_case{"truncated_after_many_chunks_keeps_the_whole_ones",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", first_bytes(n_400000, 4 + 3 * 330000)}},
                       {},
                       raw_progress("photo") + "ERROR: premature EOF\n",
                       1,
                       {{"photo.raw", first_bytes(raw_file(n_400000), 32 + 3 * 320000)}}},
        converter_case{
            "huge_header_few_bytes",
            rawconv,
            {"photo"},
            {{"photo.pic", concat(pic_header_bytes(65535, 65535), {1, 2, 3})}},
            {},
            raw_progress("photo") + "ERROR: premature EOF\n",
            1,
            {{"photo.raw", first_bytes(raw_file(concat(pic_header_bytes(65535, 65535), {})), 32)}}}),
    [](const auto& info) { return info.param.title; });

// For cases that need links, which the table's rows have no field for.
class converter_files : public temp_folder_test {};

// To open such an output for writing would empty the picture before it is read. Both programs must
// notice that the two names lead to one file and report the output as one they cannot write.
TEST_F(converter_files, an_output_that_is_a_link_to_the_input_is_refused)
{
    put("photo.pic", small);
    // The link's target is relative and is looked up from the link's own folder, so it means the
    // photo.pic beside it. Green is the second output, so the check must cover more than the
    // first.
    std::filesystem::create_symlink("photo.pic", path("photo.g8"));
    const program_result split = run(rgbsplit, {"photo"});
    EXPECT_EQ(split.exit_status, 1);
    // No progress lines come before the error: the refusal falls while the files are being opened.
    EXPECT_EQ(split.out, "ERROR: cannot write photo.g8\n");
    // A hard link has no target to follow and no path in common with the picture, so comparing
    // names or resolving links would not find it out; the files themselves have to be compared.
    std::filesystem::create_hard_link(path("photo.pic"), path("photo.raw"));
    const program_result raw = run(rawconv, {"photo"});
    EXPECT_EQ(raw.exit_status, 1);
    EXPECT_EQ(raw.out, "ERROR: cannot write photo.raw\n");
    // Checked after both runs: neither program may have emptied or changed the picture.
    EXPECT_EQ(get("photo.pic"), small);
}

// Every write to /dev/full fails for lack of space although it opens without trouble, so this
// reaches the errors of writing, which the folders in the tables cannot.
TEST_F(converter_files, an_output_on_a_full_disk_is_reported)
{
    put("photo.pic", small);
    // Each row holds the program, the output that is to fail and the progress text expected before
    // the error. For rgbsplit only the green plane is on the full device, so the message must name
    // the right one of three.
    const std::vector<std::vector<std::string>> cases{{rgbsplit, "photo.g8", rgb_progress("photo")},
                                                      {rawconv, "photo.raw", raw_progress("photo")}};
    for (const auto& c : cases) {
        const std::string& output = c[1];
        // The converter chooses its output names itself, so a link with such a name leads its
        // writes to the device.
        std::filesystem::create_symlink("/dev/full", path(output));
        const program_result result = run(c[0], {"photo"});
        EXPECT_EQ(result.exit_status, 1) << output;
        // The progress lines come first this time, since the outputs did open. The picture is
        // small, so the error may show only when buffered bytes are written out at the end; it
        // must be reported even then.
        EXPECT_EQ(result.out, c[2] + "ERROR: cannot write " + output + "\n");
    }
}

}  // namespace
