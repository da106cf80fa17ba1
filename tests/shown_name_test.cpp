// How messages show file names: as they are, unless a control character or a
// byte that is not UTF-8 makes them quoted for a shell. The quoted forms are
// what `ls --quoting-style=shell-escape` prints for the same names.
#include "filters/shown_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct shown_case {
    std::string name;
    std::string shown;
};

class shown_names : public ::testing::TestWithParam<shown_case> {};

TEST_P(shown_names, are_quoted_only_where_a_terminal_would_take_them)
{
    EXPECT_EQ(filters::shown_name(GetParam().name), GetParam().shown);
    // A shown name is shown as it stands: a message may pass it on twice.
    EXPECT_EQ(filters::shown_name(GetParam().shown), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    names, shown_names,
    ::testing::Values(
        // Printed as they are.
        shown_case{"plain.pic", "plain.pic"}, shown_case{"two words", "two words"},
        shown_case{"it's", "it's"}, shown_case{"\"q\"", "\"q\""}, shown_case{"a$b*?", "a$b*?"},
        shown_case{"back\\slash", "back\\slash"}, shown_case{"\xc3\xa9.pic", "\xc3\xa9.pic"},
        shown_case{"\xc2\xa0", "\xc2\xa0"}, shown_case{"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        shown_case{"", ""},
        // Control characters, each escape form.
        shown_case{"n\nl\x1b[2J.pic", "'n'$'\\n''l'$'\\033''[2J.pic'"}, shown_case{"a\tb", "'a'$'\\t''b'"},
        shown_case{"a\ab", "'a'$'\\a''b'"}, shown_case{"a\bb", "'a'$'\\b''b'"},
        shown_case{"a\vb", "'a'$'\\v''b'"}, shown_case{"a\fb", "'a'$'\\f''b'"},
        shown_case{"a\rb", "'a'$'\\r''b'"},
        shown_case{"a\x01"
                   "b",
                   "'a'$'\\001''b'"},
        shown_case{"del\x7f", "'del'$'\\177'"}, shown_case{"\n", "''$'\\n'"},
        shown_case{"\n\n", "''$'\\n\\n'"}, shown_case{"\xc3\xa9\n", "'\xc3\xa9'$'\\n'"},
        shown_case{"x \n", "'x '$'\\n'"}, shown_case{"a\\b\n", "'a\\b'$'\\n'"},
        shown_case{"\"\n", "'\"'$'\\n'"},
        // C1 controls, which are well-formed UTF-8.
        shown_case{"\xc2\x85", "''$'\\302\\205'"}, shown_case{"\xc2\x9b", "''$'\\302\\233'"},
        // Bytes that are not UTF-8: a stray byte, a cut sequence, an overlong
        // form, a surrogate, a code past U+10FFFF.
        shown_case{"hi\x80", "'hi'$'\\200'"}, shown_case{"\xff", "''$'\\377'"},
        shown_case{"bad\xc3(", "'bad'$'\\303''('"}, shown_case{"\xe2\x82", "''$'\\342\\202'"},
        shown_case{"\xc0\x80", "''$'\\300\\200'"}, shown_case{"\xed\xa0\x80", "''$'\\355\\240\\200'"},
        shown_case{"\xf4\x90\x80\x80", "''$'\\364\\220\\200\\200'"}, shown_case{"\x9b", "''$'\\233'"},
        shown_case{"a\x1b\x80"
                   "b",
                   "'a'$'\\033\\200''b'"},
        shown_case{"\xc3\xa9\x80", "'\xc3\xa9'$'\\200'"},
        // A quote in a quoted name.
        shown_case{"'\n'", "''\\'''$'\\n'\\'''"}, shown_case{"''\n", "''\\'''\\'''$'\\n'"},
        shown_case{"'a\n", "''\\''a'$'\\n'"}, shown_case{"\x01'", "''$'\\001'\\'''"},
        shown_case{"\x7f'", "''$'\\177'\\'''"}, shown_case{"x\x01y'", "'x'$'\\001''y'\\'''"},
        shown_case{"x'y\x01z'w", "'x'\\''y'$'\\001''z'\\''w'"}, shown_case{"\na'b", "''$'\\n''a'\\''b'"},
        shown_case{"x'y\nz", "'x'\\''y'$'\\n''z'"}, shown_case{"a'\nb", "'a'\\'''$'\\n''b'"},
        // Where the listing opens with a needless '' (a quote, then a name
        // that ends escaped) the run stands without it; where it drops the
        // $' of a first escape ('\n'\'''$'\n' for this one) it names another
        // file, so the name is quoted as every other is.
        shown_case{"a'\n", "'a'\\'''$'\\n'"}, shown_case{"\n'\n", "''$'\\n'\\'''$'\\n'"}));

}  // namespace
