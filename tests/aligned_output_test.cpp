#include "pic/aligned_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

struct recorded_file {
    std::FILE* stream = std::tmpfile();
    ~recorded_file() { std::fclose(stream); }
    std::vector<std::uint8_t> content() const
    {
        std::fflush(stream);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(stream)));
        std::rewind(stream);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), stream));
        return bytes;
    }
};

TEST(aligned_output, writes_only_whole_pages_until_drained)
{
    recorded_file file;
    std::setvbuf(file.stream, nullptr, _IONBF, 0);
    std::fputs("head", file.stream);
    std::vector<std::uint8_t> buffer(pic::output_page_bytes * 2 + 1000);
    pic::aligned_output out = pic::start_aligned_output(file.stream, buffer, 4);
    std::vector<std::uint8_t> expected{'h', 'e', 'a', 'd'};
    std::uint8_t next = 0;
    for (std::size_t bytes :
         {std::size_t{10}, pic::output_page_bytes, std::size_t{5000}, pic::output_page_bytes}) {
        auto room = pic::output_room(out);
        ASSERT_GE(room.size(), bytes);
        for (std::size_t i = 0; i < bytes; ++i) expected.push_back(room[i] = next++);
        ASSERT_TRUE(pic::commit_output(out, bytes));
        const auto position = static_cast<std::uint64_t>(std::ftell(file.stream));
        EXPECT_EQ(position, out.offset);
        EXPECT_TRUE(position == 4 || position % pic::output_page_bytes == 0) << "a write ended inside a page";
        EXPECT_LT(out.pending, pic::output_page_bytes);
    }
    ASSERT_TRUE(pic::drain_output(out));
    EXPECT_EQ(out.pending, 0u);
    EXPECT_EQ(file.content(), expected);
}

TEST(aligned_output, reports_a_failed_write)
{
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    std::vector<std::uint8_t> buffer(pic::output_page_bytes * 2);
    pic::aligned_output out = pic::start_aligned_output(full, buffer, 0);
    EXPECT_TRUE(pic::commit_output(out, 10)) << "nothing is written before a page is whole";
    EXPECT_FALSE(pic::drain_output(out));
    EXPECT_FALSE(pic::commit_output(out, pic::output_page_bytes));
    std::fclose(full);
}

}  // namespace
