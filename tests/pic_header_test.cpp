/*
 * Checks how the four bytes of a PIC header, a 16-bit width and then a 16-bit height, are read
 * from a stream, encoded and decoded. The stream tests put chosen bytes in a temporary file and
 * look at the header_read that comes back, which tells how many bytes arrived and gives a header
 * once all four have. Short reads also go through combine::lenient_header, which fills the missing
 * bytes with ones. Encoding and decoding are held to literal bytes first and then to each other,
 * so a mistake shared by both would still show.
 */
#include "pic/pic_header.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include <array>
#include <cstdio>
#include <vector>

#include "combine/combining.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// The caller owns the stream and must close it, which also deletes the temporary file.
std::FILE* stream_holding(const bytes& content)
{
    std::FILE* stream = std::tmpfile();
    // An empty vector may have a null data pointer, so nothing is passed to fwrite for it.
    if (!content.empty()) std::fwrite(content.data(), 1, content.size(), stream);
    // Writing leaves the position at the end, and a stream must be repositioned between writing
    // and reading.
    std::rewind(stream);
    return stream;
}

pic::header_read read_from(const bytes& content)
{
    std::FILE* stream = stream_holding(content);
    const pic::header_read read = pic::read_pic_header(stream);
    std::fclose(stream);
    return read;
}

// The title becomes part of the test's name, so it may hold only letters, digits and underscores
// and must differ from case to case.
struct lenient_case {
    const char* title;
    bytes file;
    std::uint16_t width;
    std::uint16_t height;
};

class lenient_reader : public ::testing::TestWithParam<lenient_case> {};

TEST_P(lenient_reader, reads_missing_bytes_as_all_ones)
{
    const pic::pic_header header = combine::lenient_header(read_from(GetParam().file));
    EXPECT_EQ(header.width, GetParam().width);
    EXPECT_EQ(header.height, GetParam().height);
}

// With three bytes, 10 00 20, the width is whole at 0x0010 = 16, while the height has only its low
// byte 0x20 and takes 0xFF as its high byte, giving 0xFF20.
INSTANTIATE_TEST_SUITE_P(every_end_of_file_position, lenient_reader,
                         ::testing::Values(lenient_case{"empty", {}, 0xFFFF, 0xFFFF},
                                           lenient_case{"one_byte", {0x10}, 0xFF10, 0xFFFF},
                                           lenient_case{"two_bytes", {0x10, 0x00}, 16, 0xFFFF},
                                           lenient_case{"three_bytes", {0x10, 0x00, 0x20}, 16, 0xFF20},
                                           lenient_case{"whole", {0x10, 0x00, 0x20, 0x01}, 16, 0x120},
                                           lenient_case{
                                               "and_more", {0x34, 0x12, 0x78, 0x56, 0x99}, 0x1234, 0x5678}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(header_reader, reads_four_bytes_low_byte_first)
{
    std::FILE* stream = stream_holding({0x34, 0x12, 0x78, 0x56, 0x99});
    const pic::header_read read = pic::read_pic_header(stream);
    ASSERT_TRUE(read.complete());
    EXPECT_EQ(read.header().width, 0x1234);
    EXPECT_EQ(read.header().height, 0x5678);
    EXPECT_EQ(std::getc(stream), 0x99) << "reads exactly four bytes";
    std::fclose(stream);
}

TEST(header_reader, tells_how_many_bytes_came)
{
    for (std::size_t length = 0; length < 4; ++length) {
        // The parentheses matter: they ask for length copies of 0x01, where braces would make a
        // list of two bytes.
        const pic::header_read read = read_from(bytes(length, 0x01));
        EXPECT_EQ(read.count, length);
        EXPECT_FALSE(read.complete());
    }
}

TEST(encode_pic_header, writes_low_byte_first)
{
    const auto encoded = pic::encode_pic_header({0x0280, 0x01E0});
    EXPECT_EQ(bytes(encoded.begin(), encoded.end()), (bytes{0x80, 0x02, 0xE0, 0x01}));
}

TEST(decode_pic_header, reads_low_byte_first_and_undoes_the_encoding)
{
    const std::array<std::uint8_t, 4> header{0x80, 0x02, 0xE0, 0x01};
    EXPECT_EQ(pic::decode_pic_header(header).width, 0x0280);
    EXPECT_EQ(pic::decode_pic_header(header).height, 0x01E0);
    // Sides with a byte of 00 or FF show up lost or sign-extended bytes; the fixed height 0x0102
    // has two different bytes, so a swap would show.
    for (const std::uint16_t side : std::initializer_list<std::uint16_t>{0x0000, 0x00FF, 0x0100, 0xFF00, 0xFFFF}) {
        const pic::pic_header decoded = pic::decode_pic_header(pic::encode_pic_header({side, 0x0102}));
        EXPECT_EQ(decoded.width, side);
        EXPECT_EQ(decoded.height, 0x0102);
    }
}

}  // namespace
