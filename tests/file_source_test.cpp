// picinfo's source of a file's bytes for the header readers: the first bytes
// given again, then the stream; a stretch passed over by seeking a stored
// file and by reading through any other, never past the end, and counted.
#include "companions/picinfo/file_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "companions/picinfo/jpeg_facts.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// A stream of `content` that has given its first `first` bytes already.
struct opened {
    std::FILE* stream;
    bytes first;

    opened(const bytes& content, std::size_t first_count) : stream(std::tmpfile()), first(first_count)
    {
        std::fwrite(content.data(), 1, content.size(), stream);
        std::rewind(stream);
        first.resize(std::fread(first.data(), 1, first.size(), stream));
    }
    ~opened() { std::fclose(stream); }
};

bytes counting(std::size_t count)
{
    bytes content(count);
    for (std::size_t i = 0; i < count; ++i) content[i] = static_cast<std::uint8_t>(i * 7);
    return content;
}

TEST(file_source, the_first_bytes_again_then_the_rest_stored_or_not)
{
    const bytes content = counting(100000);
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored" : "read through");
        const opened file(content, 12);
        companions::file_source source(file.stream, file.first,
                                       stored ? std::optional<std::uint64_t>(content.size()) : std::nullopt);
        bytes got(5);
        ASSERT_EQ(source.read(got), 5u);
        EXPECT_EQ(got, bytes(content.begin(), content.begin() + 5));
        // Across the first bytes' end.
        got.resize(10);
        ASSERT_EQ(source.read(got), 10u);
        EXPECT_EQ(got, bytes(content.begin() + 5, content.begin() + 15));
        EXPECT_EQ(source.read({}), 0u) << "an empty read";
        EXPECT_TRUE(source.skip(70000));
        EXPECT_EQ(source.consumed(), 70015u);
        got.resize(3);
        ASSERT_EQ(source.read(got), 3u);
        EXPECT_EQ(got, bytes(content.begin() + 70015, content.begin() + 70018));
        // Past the end: false, and no more counted than the file holds.
        EXPECT_FALSE(source.skip(40000));
        EXPECT_EQ(source.consumed(), content.size());
        EXPECT_EQ(source.read(got), 0u);
        EXPECT_EQ(source.error(), 0);
    }
}

TEST(file_source, a_skip_within_the_first_bytes)
{
    const bytes content = counting(30);
    for (const bool stored : {true, false}) {
        const opened file(content, 12);
        companions::file_source source(file.stream, file.first,
                                       stored ? std::optional<std::uint64_t>(content.size()) : std::nullopt);
        EXPECT_TRUE(source.skip(4));
        bytes got(10);
        ASSERT_EQ(source.read(got), 10u);
        EXPECT_EQ(got, bytes(content.begin() + 4, content.begin() + 14));
        EXPECT_TRUE(source.skip(16));
        EXPECT_FALSE(source.skip(1));
        EXPECT_EQ(source.consumed(), 30u);
    }
}

// An empty APP1 segment reads nothing into nothing.
TEST(file_source, a_header_reader_over_a_file)
{
    const bytes jpeg{0xFF, 0xD8, 0xFF, 0xE1, 0, 2, 0xFF, 0xC0, 0,    11,  8,
                     0,    9,    0,    7,    1, 1, 0x11, 0,    0xFF, 0xD9};
    const opened file(jpeg, 12);
    companions::file_source source(file.stream, file.first, jpeg.size());
    const companions::format_facts facts = companions::read_jpeg_facts(source);
    EXPECT_EQ(facts.state, companions::header_state::complete) << facts.problem;
    EXPECT_EQ(facts.width, 7u);
    EXPECT_EQ(facts.height, 9u);
}

}  // namespace
