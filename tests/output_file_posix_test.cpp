// The output type's rules that only a POSIX system shows: the blocks a file
// holds, and a device that is always full.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "pic/exit_list.h"
#include "pic/output_file.h"
#include "tests/support/output_files.h"

namespace {

using namespace testing_support;

std::uint64_t allocated(const scratch_file& file)
{
    struct stat status {};
    stat(file.path.c_str(), &status);
    return static_cast<std::uint64_t>(status.st_blocks) * 512;
}

// A run that ends early leaves a file of exactly the bytes written, none of the
// space set aside for the rest: through drain, and through the failure exit's
// release of every live output, which runs no destructors.
TEST(output_file, gives_back_the_space_set_aside)
{
    for (const bool by_failure_exit : {false, true}) {
        SCOPED_TRACE(by_failure_exit ? "failure exit" : "drain");
        scratch_file file;
        pic::output_file out("out", throw_on_failure());
        ASSERT_TRUE(out.open(file.path.c_str()));
        out.start_writing();
        out.expect_size(std::uint64_t{64} << 20);
        const bytes expected = commit_pattern(out, {pic::output_page_bytes * 2 + 100});
        const std::size_t whole_pages = pic::output_page_bytes * 2;
        ASSERT_GT(allocated(file), whole_pages + (std::uint64_t{1} << 20)) << "space was set aside ahead";
        if (by_failure_exit) {
            pic::give_back_at_end();
            EXPECT_EQ(file.content(), testing_support::first_bytes(expected, whole_pages));
        } else {
            out.drain();
            EXPECT_EQ(file.content(), expected);
        }
        EXPECT_LT(allocated(file), expected.size() + (std::uint64_t{1} << 20));
        if (!by_failure_exit) out.finish();
    }
}

TEST(output_file, reports_a_failed_write)
{
    pic::output_file out("full", throw_on_failure());
    ASSERT_TRUE(out.open("/dev/full"));
    out.start_writing();
    commit_pattern(out, {10});  // nothing is written before a page is whole
    EXPECT_THROW(out.drain(), write_failed);
    out.discard();
    pic::output_file again("full", throw_on_failure());
    ASSERT_TRUE(again.open("/dev/full"));
    again.start_writing();
    EXPECT_THROW(commit_pattern(again, {pic::output_page_bytes}), write_failed);
    again.discard();
}

// On standard output a short picture waits in the stream's buffer until the
// output is finished: the flush there is its one write, and a failed one is
// the output's failure like any other.
TEST(output_file, reports_a_failed_flush_at_close)
{
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    dup2(full, STDOUT_FILENO);
    close(full);
    bool reported = false;
    {
        pic::output_file out("out", throw_on_failure());
        out.use_standard_output();
        out.write(bytes{1, 2, 3});
        try {
            out.finish();
        } catch (const write_failed&) {
            reported = true;
        }
    }
    std::clearerr(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_TRUE(reported) << "the flush at close failed unreported";
}

#ifdef PICTOOLS_CHECK_OUTPUT_ENDS
// An output that ends by neither finish, discard nor the run's end is a defect
// of its program, which the checking builds stop at.
TEST(output_file_death_test, dropped_without_an_end_is_reported)
{
    scratch_file file;
    EXPECT_DEATH(
        {
            pic::output_file out("dropped.pic", throw_on_failure());
            if (out.open(file.path.c_str())) out.write(bytes{1});
        },
        "defect: the output dropped.pic ended without finish or a failure exit");
}
#endif

}  // namespace
