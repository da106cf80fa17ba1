#include "pic/pic_header.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

std::FILE* stream_holding(const bytes& content)
{
    std::FILE* stream = std::tmpfile();
    if (!content.empty()) std::fwrite(content.data(), 1, content.size(), stream);
    std::rewind(stream);
    return stream;
}

struct lenient_case {
    bytes file;
    std::uint16_t width;
    std::uint16_t height;
};

class lenient_reader : public ::testing::TestWithParam<lenient_case> {};

TEST_P(lenient_reader, reads_missing_bytes_as_all_ones)
{
    std::FILE* stream = stream_holding(GetParam().file);
    const pic::pic_header header = pic::read_pic_header(stream);
    std::fclose(stream);
    EXPECT_EQ(header.width, GetParam().width);
    EXPECT_EQ(header.height, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(every_end_of_file_position, lenient_reader,
                         ::testing::Values(lenient_case{{}, 0xFFFF, 0xFFFF},
                                           lenient_case{{0x10}, 0xFF10, 0xFFFF},
                                           lenient_case{{0x10, 0x00}, 16, 0xFFFF},
                                           lenient_case{{0x10, 0x00, 0x20}, 16, 0xFF20},
                                           lenient_case{{0x10, 0x00, 0x20, 0x01}, 16, 0x120},
                                           lenient_case{{0x34, 0x12, 0x78, 0x56, 0x99}, 0x1234, 0x5678}));

TEST(strict_reader, reads_low_byte_first)
{
    std::FILE* stream = stream_holding({0x34, 0x12, 0x78, 0x56, 0x99});
    const pic::pic_header header = pic::read_pic_header_strict(stream);
    EXPECT_EQ(header.width, 0x1234);
    EXPECT_EQ(header.height, 0x5678);
    EXPECT_EQ(std::getc(stream), 0x99) << "reads exactly four bytes";
    std::fclose(stream);
}

class strict_reader_short : public ::testing::TestWithParam<int> {};

TEST_P(strict_reader_short, ends_the_process_with_status_1)
{
    const bytes file(static_cast<std::size_t>(GetParam()), 0x01);
    EXPECT_EXIT(
        {
            std::FILE* stream = stream_holding(file);
            pic::read_pic_header_strict(stream);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
}

INSTANTIATE_TEST_SUITE_P(every_end_of_file_position, strict_reader_short, ::testing::Range(0, 4));

TEST(write_pic_header, writes_low_byte_first)
{
    std::FILE* stream = std::tmpfile();
    pic::write_pic_header(stream, {0x0280, 0x01E0});
    std::rewind(stream);
    bytes written(8);
    written.resize(std::fread(written.data(), 1, written.size(), stream));
    std::fclose(stream);
    EXPECT_EQ(written, (bytes{0x80, 0x02, 0xE0, 0x01}));
}

}  // namespace
