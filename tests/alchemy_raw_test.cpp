/*
 * Checks the 32-byte Alchemy RAW header from both sides: the bytes the writer makes for a size,
 * and what the reader answers to good, damaged and shortened headers. Refusals start from one good
 * header that with() and cut() alter in a copy, so that a case differs from a readable header only
 * where its name says. The messages are compared whole, which also fixes the order of the reader's
 * checks.
 */
#include "convert/alchemy_raw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// Copies the header into a vector, so that cases can also be shorter than the full 32 bytes.
bytes raw_header(std::uint16_t width, std::uint16_t height)
{
    const auto header = convert::alchemy_raw_header({width, height});
    return bytes(header.begin(), header.end());
}

// Takes the header by value, so the caller's stays as it was. The index is not checked: `at` must
// lie inside the header.
bytes with(bytes header, std::size_t at, std::uint8_t value)
{
    header[at] = value;
    return header;
}

// The length must not exceed the header's size, or the end iterator would point past it.
bytes cut(const bytes& header, std::size_t length)
{
    return bytes(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(length));
}

TEST(alchemy_raw_header, holds_magic_version_and_big_endian_size)
{
    // 640 is 0x0280 and 480 is 0x01E0, each stored high byte first; the twenty bytes after them
    // are zero.
    bytes expected{'m', 'h', 'w', 'a', 'n', 'h', 0x00, 0x04, 0x02, 0x80, 0x01, 0xE0};
    expected.resize(32, 0x00);
    EXPECT_EQ(raw_header(640, 480), expected);
}

TEST(alchemy_raw_header, reads_back_every_size_it_writes)
{
    // The sizes reach both ends of 16 bits, zero included, which the reader accepts. 0x1234 by
    // 0xABCD has four different bytes, so swapped bytes or a width exchanged with the height would
    // show.
    for (const pic::pic_header size :
         {pic::pic_header{0, 0}, pic::pic_header{1, 1}, pic::pic_header{65535, 1}, pic::pic_header{1, 65535},
          pic::pic_header{0x1234, 0xABCD}, pic::pic_header{65535, 65535}, pic::pic_header{256, 255}}) {
        const auto reading = convert::read_alchemy_raw_header(raw_header(size.width, size.height));
        EXPECT_EQ(reading.failure, "");
        EXPECT_EQ(reading.header.width, size.width);
        EXPECT_EQ(reading.header.height, size.height);
    }
}

// The title becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct refusal_case {
    std::string title;
    bytes start;
    std::string failure;
};

void PrintTo(const refusal_case& c, std::ostream* os)
{
    *os << c.title;
}

class alchemy_raw_refusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(alchemy_raw_refusal, says_what_was_found)
{
    EXPECT_EQ(convert::read_alchemy_raw_header(GetParam().start).failure, GetParam().failure);
}

const bytes good = raw_header(640, 480);
const std::string not_supported = ", not 0: palettes and other extensions are not supported";

// The short inputs show which check comes first. "mhx" is refused for its magic, while the first 3
// bytes of a good header are refused for their length. A wrong version in 8 bytes, or a nonzero
// byte 14 in 20 bytes, is likewise named before the missing rest.
INSTANTIATE_TEST_SUITE_P(
    cases, alchemy_raw_refusal,
    ::testing::Values(
        refusal_case{"empty", {}, "not an Alchemy RAW file: the input is empty"},
        refusal_case{"another_magic",
                     {'G', 'I', 'F', '8', '9', 'a', 0, 0},
                     "not an Alchemy RAW file: it starts with \"GIF89a\", not \"mhwanh\""},
        refusal_case{
            "a_pic_picture",
            {0x80, 0x02, 0xE0, 0x01, 1, 2, 3},
            "not an Alchemy RAW file: it starts with \"\\x80\\x02\\xE0\\x01\\x01\\x02\", not \"mhwanh\""},
        refusal_case{"quotes_and_backslashes_escaped",
                     {'m', '"', '\\', 'a', 'n', 'h'},
                     "not an Alchemy RAW file: it starts with \"m\\x22\\x5Canh\", not \"mhwanh\""},
        refusal_case{"short_and_of_another_kind",
                     {'m', 'h', 'x'},
                     "not an Alchemy RAW file: it starts with \"mhx\", not \"mhwanh\""},
        refusal_case{"magic_in_capitals", bytes{'M', 'H', 'W', 'A', 'N', 'H'},
                     "not an Alchemy RAW file: it starts with \"MHWANH\", not \"mhwanh\""},
        refusal_case{"version_3", with(good, 7, 0x03),
                     "Alchemy RAW version 0x00 0x03 is not supported; only 0x00 0x04 is"},
        refusal_case{"version_high_byte", with(good, 6, 0x01),
                     "Alchemy RAW version 0x01 0x04 is not supported; only 0x00 0x04 is"},
        refusal_case{"version_in_a_short_file", cut(with(good, 7, 0x02), 8),
                     "Alchemy RAW version 0x00 0x02 is not supported; only 0x00 0x04 is"},
        refusal_case{"first_of_the_twenty", with(good, 12, 0x01),
                     "Alchemy RAW header byte 12 is 0x01" + not_supported},
        refusal_case{"a_palette_count", with(with(good, 20, 0x01), 21, 0x00),
                     "Alchemy RAW header byte 20 is 0x01" + not_supported},
        refusal_case{"last_of_the_twenty", with(good, 31, 0xFF),
                     "Alchemy RAW header byte 31 is 0xFF" + not_supported},
        refusal_case{"a_field_in_a_short_header", cut(with(good, 14, 0x07), 20),
                     "Alchemy RAW header byte 14 is 0x07" + not_supported},
        refusal_case{"only_the_magic_part", cut(good, 3), "the RAW header has 3 of its 32 bytes"},
        refusal_case{"magic_only", cut(good, 6), "the RAW header has 6 of its 32 bytes"},
        refusal_case{"one_byte_short", cut(good, 31), "the RAW header has 31 of its 32 bytes"}),
    [](const auto& info) { return info.param.title; });

}  // namespace
