/*
 * Drives the page-aligned output the way a caller does: take room, fill it, commit the bytes, and
 * drain at the end. The tests look at the stream's position, size and content from outside, so the
 * streams are made unbuffered: a write then reaches the file at once instead of waiting in stdio.
 */
#include "pic/aligned_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <vector>

namespace {

struct recorded_file {
    std::FILE* stream = std::tmpfile();
    ~recorded_file() { std::fclose(stream); }
    std::vector<std::uint8_t> content() const
    {
        std::fflush(stream);
        // The position serves as the file's length, so the stream must stand at its end when this
        // is called. Reading everything back leaves it there again.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(stream)));
        std::rewind(stream);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), stream));
        return bytes;
    }
};

TEST(aligned_output, writes_only_whole_pages_until_drained)
{
    // The four bytes of "head" are already in the file, so the output starts at offset 4, off a
    // page boundary. The first write has to end on a boundary to bring the later ones into step;
    // until then the position stays 4.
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
        // The same byte goes into the room and into the expected content; the counter wraps after
        // 255.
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

// A run that ends early leaves a file of exactly the bytes written, none of the
// space set aside for the rest.
TEST(aligned_output, gives_back_the_space_set_aside_when_drained_early)
{
    recorded_file file;
    std::setvbuf(file.stream, nullptr, _IONBF, 0);
    std::vector<std::uint8_t> buffer(pic::output_page_bytes * 3);
    pic::aligned_output out = pic::start_aligned_output(file.stream, buffer, 0);
    // Announces 64 MiB, of which only two pages and 100 bytes are then written.
    pic::expect_output_size(out, std::uint64_t{64} << 20);
    const std::size_t bytes = pic::output_page_bytes * 2 + 100;
    auto room = pic::output_room(out);
    std::vector<std::uint8_t> expected(bytes);
    for (std::size_t i = 0; i < bytes; ++i) expected[i] = room[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(pic::commit_output(out, bytes));
    ASSERT_TRUE(pic::drain_output(out));
    struct stat status {};
    ASSERT_EQ(fstat(fileno(file.stream), &status), 0);
    EXPECT_EQ(static_cast<std::size_t>(status.st_size), bytes);
    // st_size alone would not show space still held beyond the end, so the allocated blocks,
    // counted in units of 512 bytes, are checked too. The 1 MiB of slack allows for the file
    // system's own rounding.
    EXPECT_LT(static_cast<std::uint64_t>(status.st_blocks) * 512, bytes + (std::uint64_t{1} << 20));
    EXPECT_EQ(file.content(), expected);
}

TEST(aligned_output, reports_a_failed_write)
{
    // Opening /dev/full succeeds, but each write to it fails with no space left. The 10 bytes are
    // therefore accepted while they are only pending, and the failure shows at the drain and again
    // at the next commit of a full page.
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
