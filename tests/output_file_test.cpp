#include "pic/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/support/output_files.h"

namespace {

using namespace testing_support;

TEST(output_file, writes_only_whole_pages_until_finished)
{
    scratch_file file;
    pic::output_file out("out", pic::output_page_bytes + 1000, throw_on_failure());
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
    pic::output_file out("out", 3, throw_on_failure());
    ASSERT_TRUE(out.open(file.path.string().c_str()));
    out.start_writing();
    out.write(bytes{1, 2, 3, 4});
    const std::size_t total = 3 * (pic::output_page_bytes / 3 + 500);
    bytes expected{1, 2, 3, 4};
    out.produce(total, 3, [&](std::size_t done, std::span<std::uint8_t> room) {
        EXPECT_EQ(room.size() % 3, 0u);
        for (std::size_t i = 0; i < room.size(); ++i)
            expected.push_back(room[i] = static_cast<std::uint8_t>(done + i));
    });
    out.finish();
    EXPECT_EQ(file.content(), expected);
}

// What a picture has left to write may pass 4 GiB: the next piece is still
// the whole units up to the boundary, past what a 32-bit size_t holds.
TEST(output_file, a_piece_of_more_than_4_gib_is_the_whole_units_to_the_boundary)
{
    scratch_file file;
    pic::output_file out("out", 65538, throw_on_failure());
    ASSERT_TRUE(out.open(file.path.string().c_str()));
    out.start_writing();
    out.write(bytes{1, 2, 3, 4});
    // 65535 rows of 65538 bytes: 4 GiB and 15134 bytes, less than a row past it.
    EXPECT_EQ(out.to_boundary(std::uint64_t{65538} * 65535, 65538), std::size_t{3} * 65538);
    EXPECT_EQ(out.to_boundary(std::uint64_t{1} << 32, 1), pic::output_page_bytes - 4);
    out.finish();
    EXPECT_EQ(file.content(), (bytes{1, 2, 3, 4}));
}

}  // namespace
