#include "pic/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "tests/support/pictures.h"

namespace {

using testing_support::bytes;

// A file of its own in the temporary folder, removed afterwards.
struct scratch_file {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("output_file_test_" + std::to_string(getpid()) + "_" + std::to_string(next++));
    ~scratch_file() { std::filesystem::remove(path); }
    bytes content() const { return testing_support::read_file(path); }
    std::uint64_t allocated() const
    {
        struct stat status {};
        stat(path.c_str(), &status);
        return static_cast<std::uint64_t>(status.st_blocks) * 512;
    }
    static inline int next = 0;
};

// Fails the test instead of ending the process.
struct write_failed {};
pic::output_file::failure_report throw_on_failure()
{
    return [](const pic::output_file&) { throw write_failed{}; };
}

// Commits `sizes` bytes in turn of a counting pattern; returns what was committed.
bytes commit_pattern(pic::output_file& out, std::initializer_list<std::size_t> sizes)
{
    bytes expected;
    for (std::size_t size : sizes) {
        auto room = out.room();
        EXPECT_GE(room.size(), size);
        for (std::size_t i = 0; i < size; ++i)
            expected.push_back(room[i] = static_cast<std::uint8_t>(expected.size() * 7));
        out.commit(size);
    }
    return expected;
}

TEST(output_file, writes_only_whole_pages_until_finished)
{
    scratch_file file;
    pic::output_file out("out", pic::output_page_bytes + 1000, throw_on_failure());
    ASSERT_TRUE(out.open(file.path.c_str()));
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
    EXPECT_EQ(file.content().size(), expected.size());
}

TEST(output_file, produce_cuts_at_boundaries_between_whole_units)
{
    scratch_file file;
    pic::output_file out("out", 3, throw_on_failure());
    ASSERT_TRUE(out.open(file.path.c_str()));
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

// A run that ends early leaves a file of exactly the bytes written, none of the
// space set aside for the rest: through drain, and through the failure exit's
// release of every live output, which runs no destructors.
TEST(output_file, gives_back_the_space_set_aside)
{
    for (const bool by_failure_exit : {false, true}) {
        SCOPED_TRACE(by_failure_exit ? "failure exit" : "drain");
        scratch_file file;
        pic::output_file out("out", pic::output_page_bytes * 2, throw_on_failure());
        ASSERT_TRUE(out.open(file.path.c_str()));
        out.start_writing();
        out.expect_size(std::uint64_t{64} << 20);
        const bytes expected = commit_pattern(out, {pic::output_page_bytes * 2 + 100});
        const std::size_t whole_pages = pic::output_page_bytes * 2;
        ASSERT_GT(file.allocated(), whole_pages + (std::uint64_t{1} << 20)) << "space was set aside ahead";
        if (by_failure_exit) {
            pic::release_live_outputs();
            EXPECT_EQ(file.content(), testing_support::first_bytes(expected, whole_pages));
        } else {
            out.drain();
            EXPECT_EQ(file.content(), expected);
        }
        EXPECT_LT(file.allocated(), expected.size() + (std::uint64_t{1} << 20));
        if (!by_failure_exit) out.finish();
    }
}

TEST(output_file, reports_a_failed_write)
{
    pic::output_file out("full", pic::output_page_bytes, throw_on_failure());
    ASSERT_TRUE(out.open("/dev/full"));
    out.start_writing();
    out.commit(10);  // nothing is written before a page is whole
    EXPECT_THROW(out.drain(), write_failed);
    out.discard();
    pic::output_file again("full", pic::output_page_bytes, throw_on_failure());
    ASSERT_TRUE(again.open("/dev/full"));
    again.start_writing();
    EXPECT_THROW(again.commit(pic::output_page_bytes), write_failed);
    again.discard();
}

}  // namespace
