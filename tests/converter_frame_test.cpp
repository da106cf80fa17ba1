/*
 * Checks that convert::program_name cuts the path a program was started with down to what follows
 * its last separator. Each row of the table becomes one test, named by its title.
 */
#include "convert/converter_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct name_case {
    const char* title;
    const char* invocation;
    const char* name;
};

// Found by googletest through the type's namespace; failures then show the title instead of the
// raw bytes of three pointers.
void PrintTo(const name_case& c, std::ostream* os)
{
    *os << c.title;
}

class program_name : public ::testing::TestWithParam<name_case> {};

TEST_P(program_name, is_what_follows_the_last_separator)
{
    EXPECT_EQ(convert::program_name(GetParam().invocation), GetParam().name);
}

// Slash and backslash both count, whichever comes last: "./bin\x/rawconv" gives "rawconv". A path
// that ends in a separator, and a null one, give an empty name.
INSTANTIATE_TEST_SUITE_P(
    cases, program_name,
    ::testing::Values(name_case{"bare", "rgbsplit", "rgbsplit"},
                      name_case{"slashes", "/usr/local/bin/rgbsplit", "rgbsplit"},
                      name_case{"backslashes", "C:\\TOOLS\\RGBSPLIT.EXE", "RGBSPLIT.EXE"},
                      name_case{"both_separators", "./bin\\x/rawconv", "rawconv"},
                      name_case{"separator_last", "dir/", ""}, name_case{"no_name", nullptr, ""}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
