/*
 * Checks the converters' building blocks in memory, without running a program. Split planes are
 * woven together again and must give back the pixels, for each form of the kernel that can run
 * here. The raw header is compared byte by byte, and program names are checked from a table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/alchemy_raw.h"
#include "convert/converter_frame.h"
#include "convert/plane_split.h"
#include "pic/kernel_forms.h"

namespace {

TEST(split_planes, planes_interleaved_again_give_the_pixels)
{
    // The form that dispatch picks is put in front of the runnable ones, so the choice itself is
    // tested as well.
    auto forms = pic::runnable_forms(convert::split_planes.forms);
    forms.emplace(forms.begin(), "dispatched", convert::split_planes.chosen());
    for (const auto& [form_name, form] : forms)
        for (std::size_t pixels : {0, 1, 2, 17, 31, 32, 33, 63, 64, 65, 18000}) {
            // The sizes lie on both sides of 32 and 64, where code that works in blocks changes
            // over to its remainder; 0 checks empty spans.
            std::vector<std::uint8_t> rgb(pixels * 3);
            // The value wraps at 256, and i / 5 shifts the pattern, so that neighbouring channels
            // differ: the first pixel is 0, 7, 14.
            for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + i / 5);
            std::vector<std::uint8_t> red(pixels), green(pixels), blue(pixels);
            form(rgb, red, green, blue);
            std::vector<std::uint8_t> joined;
            for (std::size_t j = 0; j < pixels; ++j) {
                joined.insert(joined.end(), {red[j], green[j], blue[j]});
            }
            EXPECT_EQ(joined, rgb) << form_name << ", " << pixels << " pixels";
        }
}

TEST(alchemy_raw_header, holds_magic_version_and_big_endian_size)
{
    const auto header = convert::alchemy_raw_header({640, 480});
    // 640 is 0x0280 and 480 is 0x01E0, each with its high byte first. The 12 bytes listed are then
    // filled up with zeros to 32.
    std::vector<std::uint8_t> expected{'m', 'h', 'w', 'a', 'n', 'h', 0x00, 0x04, 0x02, 0x80, 0x01, 0xE0};
    expected.resize(32, 0x00);
    EXPECT_EQ(std::vector<std::uint8_t>(header.begin(), header.end()), expected);
}

struct name_case {
    const char* title;
    const char* invocation;
    const char* name;
};

void PrintTo(const name_case& c, std::ostream* os)
{
    *os << c.title;
}

class program_name : public ::testing::TestWithParam<name_case> {};

TEST_P(program_name, is_what_follows_the_last_separator)
{
    EXPECT_EQ(convert::program_name(GetParam().invocation), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    cases, program_name,
    ::testing::Values(name_case{"bare", "rgbsplit", "rgbsplit"},
                      name_case{"slashes", "/usr/local/bin/rgbsplit", "rgbsplit"},
                      name_case{"backslashes", "C:\\TOOLS\\RGBSPLIT.EXE", "RGBSPLIT.EXE"},
                      name_case{"both_separators", "./bin\\x/rawconv", "rawconv"},
                      name_case{"separator_last", "dir/", ""}, name_case{"no_name", nullptr, ""}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
