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

}  // namespace
