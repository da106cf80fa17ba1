#include "pic/output_file.h"
#include "pic/output_buffer.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

#include "tests/support/output_files.h"

namespace {

using namespace testing_support;

TEST(output_file, writes_only_whole_pages_until_finished)
{
    scratch_file file;
    pic::output_file out("out", throw_on_failure());
    ASSERT_TRUE(out.open(file.path.string().c_str()));
    out.start_writing();
    bytes expected;
    for (std::size_t size :
         {std::size_t{10}, pic::output_page_bytes, std::size_t{5000}, pic::output_page_bytes}) {
        const bytes part = commit_pattern(out, {size});
        expected.insert(expected.end(), part.begin(), part.end());
        const auto written = static_cast<std::uint64_t>(std::filesystem::file_size(file.path));
        EXPECT_EQ(written % pic::output_page_bytes, 0u) << "a write ended inside a page";
        EXPECT_LT(expected.size() - written, pic::output_page_bytes);
    }
    out.finish();
    EXPECT_EQ(file.content(), expected);
}

TEST(output_file, produce_cuts_at_boundaries_between_whole_units)
{
    scratch_file file;
    pic::output_file out("out", throw_on_failure());
    ASSERT_TRUE(out.open(file.path.string().c_str()));
    out.start_writing();
    out.write(bytes{1, 2, 3, 4});
    const std::size_t total = 3 * (pic::output_page_bytes / 3 + 500);
    bytes expected{1, 2, 3, 4};
    out.produce(total, 3, [&](std::uint64_t done, std::span<std::uint8_t> room) {
        EXPECT_EQ(room.size() % 3, 0u);
        for (std::size_t i = 0; i < room.size(); ++i)
            expected.push_back(room[i] = static_cast<std::uint8_t>(done + i));
        return room.size();
    });
    out.finish();
    EXPECT_EQ(file.content(), expected);
}

// Fewer bytes than the room holds end the making: what was made stays, and
// the producer is not asked again.
TEST(output_file, produce_ends_at_a_short_piece_and_keeps_it)
{
    scratch_file file;
    pic::output_file out("out", throw_on_failure());
    ASSERT_TRUE(out.open(file.path.string().c_str()));
    out.start_writing();
    bytes expected;
    std::size_t calls = 0;
    const std::uint64_t made =
        out.produce(3 * pic::output_page_bytes, 1, [&](std::uint64_t done, std::span<std::uint8_t> room) {
            // The second piece ends seven bytes early, as a cut input would.
            const std::size_t count = ++calls == 2 ? room.size() - 7 : room.size();
            for (std::size_t i = 0; i < count; ++i)
                expected.push_back(room[i] = static_cast<std::uint8_t>(done + i));
            return count;
        });
    EXPECT_EQ(calls, 2u);
    EXPECT_EQ(made, 2 * pic::output_page_bytes - 7);
    out.finish();
    EXPECT_EQ(file.content(), expected);
}

// Outputs filled together take the same bytes each, in pieces that end where
// any one of them meets a boundary.
TEST(output_file, produce_together_cuts_where_any_output_meets_a_boundary)
{
    scratch_file first_file;
    scratch_file second_file;
    pic::output_file first("first", throw_on_failure());
    pic::output_file second("second", throw_on_failure());
    ASSERT_TRUE(first.open(first_file.path.string().c_str()));
    ASSERT_TRUE(second.open(second_file.path.string().c_str()));
    first.start_writing();
    second.start_writing();
    second.write(bytes(10, 0xEE));
    bytes expected_first;
    bytes expected_second(10, 0xEE);
    std::vector<std::size_t> pieces;
    pic::output_file::produce_together(
        std::array{&first, &second}, pic::output_page_bytes + 100, 1,
        [&](std::uint64_t done, const std::array<std::span<std::uint8_t>, 2>& rooms) {
            EXPECT_EQ(rooms[0].size(), rooms[1].size());
            pieces.push_back(rooms[0].size());
            for (std::size_t i = 0; i < rooms[0].size(); ++i) {
                expected_first.push_back(rooms[0][i] = static_cast<std::uint8_t>(done + i));
                expected_second.push_back(rooms[1][i] = static_cast<std::uint8_t>(~(done + i)));
            }
            return rooms[0].size();
        });
    EXPECT_EQ(pieces, (std::vector<std::size_t>{pic::output_page_bytes - 10, 10, 100}));
    first.finish();
    second.finish();
    EXPECT_EQ(first_file.content(), expected_first);
    EXPECT_EQ(second_file.content(), expected_second);
}

// What a picture has left to write may pass 4 GiB: the next piece is still
// the whole units up to the boundary, past what a 32-bit size_t holds.
TEST(output_buffer, a_piece_of_more_than_4_gib_is_the_whole_units_to_the_boundary)
{
    pic::output_buffer buffer;
    buffer.hold_units_of(65538);
    buffer.add(4);
    // 65535 rows of 65538 bytes: 4 GiB and 15134 bytes, less than a row past it.
    EXPECT_EQ(buffer.to_boundary(std::uint64_t{65538} * 65535, 65538), std::size_t{3} * 65538);
    EXPECT_EQ(buffer.to_boundary(std::uint64_t{1} << 32, 1), pic::output_page_bytes - 4);
}

}  // namespace
