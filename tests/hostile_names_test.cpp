// File names a terminal would take for commands (a newline, an escape, bytes
// that are not UTF-8) are shown quoted for a shell in picinfo's lines and in
// every message on standard error; other names, --json and the files
// themselves are as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

const std::string escape_name = "n\nl\x1b[2J.pic";
// Plain stretches stand in '...' and control bytes in $'...', as \n or in octal (0x1b is \033). A
// shell that knows $'...' joins the pieces back into the exact name.
const std::string escape_shown = "'n'$'\\n''l'$'\\033''[2J.pic'";

class hostile_names : public posix_only<> {};

TEST_F(hostile_names, picinfo_quotes_them_in_its_lines_and_not_in_json)
{
    const bytes picture = make_picture(4, 3, 1);
    put(escape_name, picture);
    // An apostrophe, a space and valid UTF-8 do not cause quoting, so this name is expected as it
    // is.
    put("it's two \xc3\xa9.pic", picture);
    // 4 x 3 in colour takes 4 + 36 = 40 bytes; dropping the last leaves 39. This one incomplete
    // picture is why the whole run exits with 1.
    put("bad\xff.pic", bytes(picture.begin(), picture.end() - 1));
    const program_result lines = run(picinfo, {escape_name, "it's two \xc3\xa9.pic", "bad\xff.pic"});
    EXPECT_EQ(lines.exit_status, 1);
    EXPECT_EQ(lines.out, escape_shown +
                             ": 4 x 3 colour picture, 40 bytes, complete\n"
                             "it's two \xc3\xa9.pic: 4 x 3 colour picture, 40 bytes, complete\n"
                             "'bad'$'\\377''.pic': 4 x 3, 39 bytes: 1 byte short of a colour picture\n");
    // The JSON is the plain name's with the name escaped as JSON escapes it.
    put("plain.pic", picture);
    const program_result json = run(picinfo, {"--json", escape_name});
    // The expected text comes from a file with the same bytes and a plain name, so the name member
    // is the only difference allowed.
    std::string expected = run(picinfo, {"--json", "plain.pic"}).out;
    const std::string plain_member = "\"name\": \"plain.pic\"";
    // Must stop the test here, since replace() throws when given npos as its position.
    ASSERT_NE(expected.find(plain_member), std::string::npos) << expected;
    expected.replace(expected.find(plain_member), plain_member.size(), "\"name\": \"n\\nl\\u001b[2J.pic\"");
    EXPECT_EQ(json.exit_status, 0);
    EXPECT_EQ(json.out, expected);
}

// `title` serves both as the test's name and as what GoogleTest prints for a failing case, so it
// must be unique and made of letters, digits and underscores.
struct message_case {
    std::string title;
    std::string program;
    std::vector<std::string> args;
    std::string err;
};

void PrintTo(const message_case& c, std::ostream* os)
{
    *os << c.title;
}

class hostile_names_in_messages : public posix_only<>, public ::testing::WithParamInterface<message_case> {};

TEST_P(hostile_names_in_messages, are_quoted)
{
    const message_case& c = GetParam();
    // A single byte, short of even the header, for the "truncated" case. Files are laid out for
    // all the cases, whichever one is running.
    put("short\n.pic", to_bytes("\x04"));
    put("tall.pic", make_picture(4, 3, 1));
    // Two planes have the full 12 bytes of 4 x 3 and the third has 11, so the message must name
    // the .b8 file.
    for (const char* plane : {"p\x1b.r8", "p\x1b.g8"}) put(plane, bytes(12, 1));
    put("p\x1b.b8", bytes(11, 1));
    const program_result result = run(c.program, c.args);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, c.err);
}

// The "gone" file and the "nodir" folder are never created, which is what makes those two cases
// fail. Only the part of the message that is the name is quoted, and a path is quoted as one
// whole, folder included.
INSTANTIATE_TEST_SUITE_P(
    programs, hostile_names_in_messages,
    ::testing::Values(
        message_case{"cannot_open",
                     pic2ppm,
                     {"gone\x1b[2J.pic"},
                     "pic2ppm: cannot open 'gone'$'\\033''[2J.pic': No such file or directory\n"},
        message_case{"truncated",
                     picscale,
                     {"1x1", "short\n.pic"},
                     "picscale: 'short'$'\\n''.pic' is truncated: it holds 1 byte, a PIC header needs 4\n"},
        message_case{"cannot_create",
                     picscale,
                     {"1x1", "tall.pic", "nodir/\x80.pic"},
                     "picscale: cannot create 'nodir/'$'\\200''.pic': No such file or directory\n"},
        message_case{"plane",
                     rgbjoin,
                     {"p\x1b", "4", "3"},
                     "rgbjoin: 'p'$'\\033''.b8' holds 11 bytes, not the 12 of 4 x 3\n"}),
    [](const auto& info) { return info.param.title; });

}  // namespace
