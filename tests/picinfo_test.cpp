// picinfo end to end: one line a file for every kind of file a user may hold,
// the exit status a script tests, standard input, and JSON that a real parser
// reads back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/needs.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// Feeds picinfo files of known bytes and compares its output, error text and exit status exactly,
// as lines and as JSON. One table holds contents and the line each should give; the line test goes
// through all of it, and other tests borrow entries by index or name. The verdict on a PIC file
// rests on its length: a header of 4 bytes, then one byte a pixel for a mask or three for colour.
// JSON is read back by python3, so those tests compare what a parser gets rather than the layout
// of the text.
bytes sized(std::uint16_t width, std::uint16_t height, std::size_t pixel_bytes)
{
    return concat(pic_header_bytes(width, height), bytes(pixel_bytes, 7));
}

// A JPEG file's start as far as its baseline frame header of three
// components, and some of its scan: all picinfo reads of one.
bytes jpeg_start(std::uint16_t width, std::uint16_t height)
{
    // The frame header holds the height before the width, high byte first, unlike a PIC header on
    // both counts: 640 x 480 is written 1, 224, 2, 128. With 41 bytes before the 5000 of scan, the
    // file has the 5041 bytes the JSON test expects.
    return concat(concat({0xFF, 0xD8, 0xFF, 0xDB, 0, 4, 0, 0, 0xFF, 0xC0, 0, 17, 8},
                         {static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                          static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), 3, 1, 0x22,
                          0, 2, 0x11, 1, 3, 0x11, 1}),
                  concat({0xFF, 0xDA, 0, 12, 3, 1, 0, 2, 0x11, 3, 0x11, 0, 63, 0}, bytes(5000, 0x55)));
}

struct described_file {
    std::string name;
    bytes content;
    std::string line;
    // Stands for the exit status of a run on this file alone: true for 0, false for 1.
    bool complete;
};

// The first two entries are used elsewhere as files[0] and files[1], so they must stay in place. A
// 640 x 480 picture takes 307204 bytes as a mask and 921604 as colour: 600004 lies between and is
// 321600 short of colour, while 1004 is short of both. At 1 x 1 the sizes are 5 and 7, so 6 bytes
// miss by 1. Strings with zero bytes inside are given a length, as they would otherwise end at the
// first zero.
const std::vector<described_file> files{
    {"photo.pic", sized(640, 480, 921600), "photo.pic: 640 x 480 colour picture, 921604 bytes, complete",
     true},
    {"m.pic", sized(640, 480, 307200), "m.pic: 640 x 480 mask picture, 307204 bytes, complete", true},
    {"none.pic", sized(0, 480, 0), "none.pic: 0 x 480 colour or mask picture, 4 bytes, complete", true},
    {"cut.pic", sized(640, 480, 600000),
     "cut.pic: 640 x 480, 600004 bytes: 321600 bytes short of a colour picture", false},
    {"tiny.pic", sized(640, 480, 1000),
     "tiny.pic: 640 x 480, 1004 bytes: 306200 bytes short of a mask picture, 920600 bytes short of a colour "
     "picture",
     false},
    {"one.pic", sized(1, 1, 2), "one.pic: 1 x 1, 6 bytes: 1 byte short of a colour picture", false},
    {"big.pic", sized(640, 480, 921612), "big.pic: 640 x 480 colour picture and 12 bytes more", false},
    {"empty.pic", {}, "empty.pic: 0 bytes: 4 bytes short of a PIC header", false},
    {"head.pic", {1, 0, 1}, "head.pic: 3 bytes: 1 byte short of a PIC header", false},
    {"photo.jpg", jpeg_start(640, 480),
     "photo.jpg: a JPEG file, not a PIC picture: 640 x 480, 3 components, "
     "baseline, 8-bit, no EXIF orientation",
     false},
    {"logo.png", to_bytes(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)),
     "logo.png: a PNG file, not a PIC picture: its header is cut short (the file ends inside the IHDR chunk)",
     false},
    {"frame.ppm", to_bytes("P6\n1 1\n255\nabc"),
     "frame.ppm: a netpbm file, not a PIC picture: P6 (PPM), 1 x 1, maxval 255", false},
    {"anim.gif", to_bytes(std::string("GIF89a\x40\x01\xc8\0\xf7\0\0", 13)),
     "anim.gif: a GIF file, not a PIC picture: 320 x 200", false},
    // Read as a PIC header, "RIFF" would be a picture of 18770 x 17990.
    {"photo.webp",
     to_bytes(std::string("RIFF\x16\0\0\0WEBPVP8X\x0a\0\0\0\x10\0\0\0\x1f\x03\0\x57\x02\0", 30)),
     "photo.webp: a WebP file, not a PIC picture: 800 x 600, with alpha", false},
    {"down.bmp",
     concat(
         to_bytes(std::string("BM\x36\0\x0e\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x80\x02\0\0\x20\xfe\xff\xff", 26)),
         bytes(30, 0)),
     "down.bmp: a BMP file, not a PIC picture: 640 x 480", false},
    {"scan.tif", to_bytes(std::string("II*\0\x08\0\0\0\0\0", 10)), "scan.tif: a TIFF file, not a PIC picture",
     false},
    {"framed.raw", concat(to_bytes(std::string("mhwanh\0\x04\x02\x80\x01\xe0", 12)), bytes(40, 0)),
     "framed.raw: an Alchemy RAW file, not a PIC picture: 640 x 480", false},
    {"deep.pam", to_bytes("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n"),
     "deep.pam: a netpbm file, not a PIC picture: P7 (PAM), 2 x 1, 4 channels, maxval 65535, with alpha",
     false},
    {"gray.pgm", to_bytes("P2\n# plain\n2 2\n15\n0 1\n2 3\n"),
     "gray.pgm: a netpbm file, not a PIC picture: P2 (plain PGM), 2 x 2, maxval 15", false},
    {"cut.jpg", first_bytes(jpeg_start(640, 480), 12),
     "cut.jpg: a JPEG file, not a PIC picture: its header is cut short (the file ends before the frame "
     "header)",
     false},
    {"mark.pbm", to_bytes("P1\n2 2\n0 1\n1 0\n"),
     "mark.pbm: a netpbm file, not a PIC picture: P1 (plain PBM), 2 x 2", false},
    {"odd.pic", concat(to_bytes("BM"), sized(2, 0, 39556 - 2)),
     "odd.pic: 19778 x 2 mask picture, 39560 bytes, complete (it also begins as a BMP file does)", true},
};

class picinfo_lines : public temp_folder_test {};
class picinfo_on_posix : public posix_only<> {};

// Files are run one at a time first, to tie a status to each line, then all together, to show that
// the lines follow the order of the names and that one incomplete file makes the status 1.
TEST_F(picinfo_lines, one_line_a_file_and_status_0_only_for_complete_pictures)
{
    std::vector<std::string> names;
    std::string all_lines;
    for (const described_file& f : files) {
        SCOPED_TRACE(f.name);
        put(f.name, f.content);
        const program_result result = run(picinfo, {f.name});
        EXPECT_EQ(result.exit_status, f.complete ? 0 : 1);
        EXPECT_EQ(result.out, f.line + "\n");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(get(f.name), f.content);
        names.push_back(f.name);
        all_lines += f.line + "\n";
    }
    const program_result batch = run(picinfo, names);
    EXPECT_EQ(batch.exit_status, 1);
    EXPECT_EQ(batch.out, all_lines);
    // odd.pic counts as complete although it starts as a BMP file does: B and M, 66 and 77, read
    // as the width 66 + 77 * 256 = 19778, the next two bytes give the height 2, and 4 + 19778 * 2
    // = 39560 is its exact length.
    const program_result complete = run(picinfo, {"photo.pic", "m.pic", "none.pic", "odd.pic"});
    EXPECT_EQ(complete.exit_status, 0);
    EXPECT_EQ(complete.err, "");
}

// The unreadable names come first, so the last line shows that picinfo went on past them; the
// status is 1 even though that last picture is complete.
TEST_F(picinfo_lines, a_file_it_cannot_read_is_its_line_and_the_others_follow)
{
    put("photo.pic", files[0].content);
    std::filesystem::create_directory(path("folder"));
    const program_result result = run(picinfo, {"gone.pic", "folder", "photo.pic"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out,
              "gone.pic: cannot open: No such file or directory\n"
              "folder: cannot open: Is a directory\n"
              "photo.pic: 640 x 480 colour picture, 921604 bytes, complete\n");
    // The reasons belong to the lines on standard output, so a script still gets one line for each
    // name.
    EXPECT_EQ(result.err, "");
}

// /proc/self/mem opens, but its first page is not mapped: the read fails.
TEST_F(picinfo_on_posix, a_read_error_names_the_system_reason)
{
    if (!target().emulator.empty() || !std::filesystem::exists("/proc/self/mem"))
        GTEST_SKIP() << "needs Linux's /proc, natively";
    const program_result result = run(picinfo, {"/proc/self/mem"});
    EXPECT_EQ(result.exit_status, 1);
    // The open succeeds here, so the line says "cannot read", where a folder or a missing file
    // gives "cannot open".
    EXPECT_EQ(result.out, "/proc/self/mem: cannot read: Input/output error\n");
}

TEST_F(picinfo_lines, wrong_command_lines_print_the_usage)
{
    const std::string usage = "usage: picinfo [--json] FILE...\n";
    // A real picture with this name lies in the folder, so a run that took the option for a file
    // name would find something to describe and be caught. After "--" the same word is a name, as
    // the last run shows.
    put("--json", files[0].content);
    expect_refused(picinfo, {{{}, usage + "picinfo: bad number of arguments\n"},
                             {{"--json"}, usage + "picinfo: bad number of arguments\n"},
                             {{"--jsn", "--json"}, usage + "picinfo: unknown option --jsn\n"},
                             {{"--help", "a.pic"}, usage + "picinfo: unknown option --help\n"}});
    const program_result named = run(picinfo, {"--", "--json"});
    EXPECT_EQ(named.exit_status, 0);
    EXPECT_EQ(named.out, "--json: 640 x 480 colour picture, 921604 bytes, complete\n");
}

TEST_F(picinfo_on_posix, lines_that_cannot_be_written_are_a_failure)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    put("photo.pic", files[0].content);
    // /dev/full can be opened, but writes to it fail for want of space, so the error arises while
    // the line is written out.
    const int full = open("/dev/full", O_WRONLY);
    const program_result result =
        run(picinfo, {"photo.pic"}, {.descriptors = {inherited_descriptor, full, inherited_descriptor}});
    close(full);
    // photo.pic is complete and would give 0; the 1 comes from the lost output alone.
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "picinfo: cannot write standard output: No space left on device\n");
}

// Read through for its size, from a file or a pipe alike; a second "-" finds it spent.
TEST_F(picinfo_on_posix, standard_input_is_read_through_for_its_size)
{
    put("m.pic", files[1].content);
    const int file = open(path("m.pic").c_str(), O_RDONLY);
    // Both "-" names read the same descriptor, which the first leaves at its end, so the second
    // counts 0 bytes. m.pic between them is opened by name and gives its full size.
    const program_result from_file = run(picinfo, {"-", "m.pic", "-"},
                                         {.descriptors = {file, inherited_descriptor, inherited_descriptor}});
    close(file);
    EXPECT_EQ(from_file.exit_status, 1);
    EXPECT_EQ(from_file.out,
              "-: 640 x 480 mask picture, 307204 bytes, complete\n"
              "m.pic: 640 x 480 mask picture, 307204 bytes, complete\n"
              "-: 0 bytes: 4 bytes short of a PIC header\n");
    EXPECT_EQ(from_file.err, "");

    const bytes& picture = files[0].content;
    // A pipe has no length to ask for, so the 921604 has to come from counting what is read.
    const program_result piped = run(picinfo, {"-"}, {.input = std::string(picture.begin(), picture.end())});
    EXPECT_EQ(piped.exit_status, 0);
    EXPECT_EQ(piped.out, "-: 640 x 480 colour picture, 921604 bytes, complete\n");
}

// Every member --json prints, in its order, each in every object.
const std::string json_members =
    "name,width,height,kind,bytes,status,format,header,problem,channels,bit_depth,colour_type,interlaced,"
    "alpha,"
    "coding,arithmetic,orientation,oriented_width,oriented_height,magic,maxval,reason";

class picinfo_json : public temp_folder_test {
   protected:
    // The array as python3's json module reads it, written back in one
    // canonical form: keys sorted, every character past ASCII escaped, the
    // null members left out once every object is found to have them all.
    std::string parsed(const std::vector<std::string>& args, int expected_status)
    {
        const program_result result = run(picinfo, args);
        EXPECT_EQ(result.exit_status, expected_status);
        EXPECT_EQ(result.err, "");
        put("out.json", to_bytes(result.out));
        // The member check covers order as well as names, because python keeps an object's keys as
        // they stood in the text. If an object differs, its keys are printed after "members:" in
        // place of the array, so the caller's comparison fails and shows them. Null members are
        // dropped after that check, which keeps the expected texts short.
        const program_result parser =
            run("python3", {"-c",
                            "import json,sys; d=json.load(open(sys.argv[1],'rb')); "
                            "bad=[list(o) for o in d if list(o)!=sys.argv[2].split(',')]; "
                            "print('members: %r' % bad if bad else json.dumps("
                            "[{k: v for k, v in o.items() if v is not None} for o in d], sort_keys=True, "
                            "ensure_ascii=True))",
                            "out.json", json_members});
        // The raw output and python's own message are shown on failure, as text that does not
        // parse leaves nothing else to go by.
        EXPECT_EQ(parser.exit_status, 0) << result.out << parser.err;
        return parser.out;
    }
};
class picinfo_json_on_posix : public posix_only<picinfo_json> {};

TEST_F(picinfo_json, every_status_as_a_parser_reads_it)
{
    NEEDS_TOOL("python3", "python3");
    for (const described_file& f : files) put(f.name, f.content);
    std::filesystem::create_directory(path("folder"));
    const std::string parsed_array =
        parsed({"--json", "photo.pic", "m.pic", "none.pic", "cut.pic", "tiny.pic", "big.pic", "head.pic",
                "photo.jpg", "logo.png", "deep.pam", "odd.pic", "folder"},
               1);
    // Takes the members in the alphabetical order that sort_keys gives, with numbers as text
    // because they are pasted in unquoted. It fits objects with just these six members not null;
    // the others are written out in full below.
    const auto object = [](const std::string& bytes, const std::string& height, const std::string& kind,
                           const std::string& name, const std::string& status, const std::string& width) {
        return "{\"bytes\": " + bytes + ", \"height\": " + height + ", \"kind\": \"" + kind +
               "\", \"name\": \"" + name + "\", \"status\": \"" + status + "\", \"width\": " + width + "}";
    };
    // A member left out here was null: head.pic has no size, as its 3 bytes do not fill a header,
    // and folder has not even a byte count. cut.pic is "between", past a mask's 307204 bytes but
    // not up to colour's 921604, while tiny.pic is "short" of both.
    const std::vector<std::string> objects{
        object("921604", "480", "colour", "photo.pic", "complete", "640"),
        object("307204", "480", "mask", "m.pic", "complete", "640"),
        object("4", "480", "either", "none.pic", "complete", "0"),
        object("600004", "480", "none", "cut.pic", "between", "640"),
        object("1004", "480", "none", "tiny.pic", "short", "640"),
        object("921616", "480", "colour", "big.pic", "long", "640"),
        "{\"bytes\": 3, \"kind\": \"none\", \"name\": \"head.pic\", \"status\": \"short\"}",
        "{\"arithmetic\": false, \"bit_depth\": 8, \"bytes\": 5041, \"channels\": 3, \"coding\": "
        "\"baseline\", "
        "\"format\": \"jpeg\", \"header\": \"complete\", \"height\": 480, \"kind\": \"none\", \"name\": "
        "\"photo.jpg\", \"oriented_height\": 480, \"oriented_width\": 640, \"status\": \"other-format\", "
        "\"width\": 640}",
        "{\"bytes\": 16, \"format\": \"png\", \"header\": \"cut\", \"kind\": \"none\", \"name\": "
        "\"logo.png\", "
        "\"problem\": \"the file ends inside the IHDR chunk\", \"status\": \"other-format\"}",
        "{\"alpha\": true, \"bytes\": 67, \"channels\": 4, \"format\": \"netpbm\", \"header\": \"complete\", "
        "\"height\": 1, \"kind\": \"none\", \"magic\": \"P7\", \"maxval\": 65535, \"name\": \"deep.pam\", "
        "\"status\": \"other-format\", \"width\": 2}",
        "{\"bytes\": 39560, \"format\": \"bmp\", \"height\": 2, \"kind\": \"mask\", \"name\": \"odd.pic\", "
        "\"status\": \"complete\", \"width\": 19778}",
        "{\"kind\": \"none\", \"name\": \"folder\", \"reason\": \"cannot open: Is a directory\", "
        "\"status\": \"unreadable\"}"};
    std::string expected = "[";
    // expected starts as a lone bracket, so a length above 1 means an object is already there and
    // a comma is due.
    for (const std::string& o : objects) expected += (expected.size() > 1 ? ", " : "") + o;
    expected += "]\n";
    EXPECT_EQ(parsed_array, expected);
    EXPECT_EQ(parsed({"--json", "photo.pic"}, 0), "[" + objects.front() + "]\n");
    EXPECT_EQ(parsed({"photo.pic", "--json"}, 0), "[" + objects.front() + "]\n")
        << "an option after the names";
}

// Names are bytes on POSIX systems: quotes, control characters and broken
// UTF-8 all come out as a string that parses.
TEST_F(picinfo_json_on_posix, names_of_any_bytes_are_proper_strings)
{
    NEEDS_TOOL("python3", "python3");
    // Pairs a name's bytes with its form in the parser's output, where C++ doubles the backslashes
    // once more. Valid UTF-8 comes back as its character, so c3 a9 gives 00e9. Bytes that cannot
    // begin a character are replaced one by one, ff fe giving two of fffd, while the unfinished
    // sequence e2 82 gives a single one.
    const std::vector<std::pair<std::string, std::string>> names{
        {"say \"hi\"\\now.pic", "say \\\"hi\\\"\\\\now.pic"},
        {"two\nlines\t.pic", "two\\nlines\\t.pic"},
        {"caf\xc3\xa9.pic", "caf\\u00e9.pic"},
        {"bad\xff\xfe.pic", "bad\\ufffd\\ufffd.pic"},
        {"cut\xe2\x82.pic", "cut\\ufffd.pic"},
    };
    std::vector<std::string> args{"--json"};
    std::string expected = "[";
    for (const auto& [name, escaped] : names) {
        // A 1 x 1 colour picture of 4 + 3 = 7 bytes is complete, so the run gives status 0 and the
        // objects differ in their names alone.
        put(name, sized(1, 1, 3));
        args.push_back(name);
        if (expected.size() > 1) expected += ", ";
        expected += "{\"bytes\": 7, \"height\": 1, \"kind\": \"colour\", \"name\": \"" + escaped +
                    "\", \"status\": \"complete\", \"width\": 1}";
    }
    EXPECT_EQ(parsed(args, 0), expected + "]\n");
}

}  // namespace
