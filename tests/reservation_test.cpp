// Space set aside ahead of the writes is given back on every way a run can end
// early: a failed write of another output, and the terminating signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fifo.h"
#include "tests/support/converter_cases.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// Large enough that outputs set space aside well past what they write first.
constexpr std::uint16_t side = 2048;
constexpr std::uint64_t slack = std::uint64_t{64} << 10;

class reservation : public posix_only<> {
   protected:
    std::uint64_t allocated(const std::string& name) const
    {
        struct stat status {};
        if (stat(path(name).c_str(), &status) != 0) return 0;
        return static_cast<std::uint64_t>(status.st_blocks) * 512;
    }
    std::uint64_t size(const std::string& name) const
    {
        std::error_code ignored;
        return std::filesystem::file_size(path(name), ignored);
    }
    void expect_no_spare_space(const std::string& name) const
    {
        EXPECT_LE(allocated(name), size(name) + slack)
            << name << " keeps space past its " << size(name) << " bytes";
    }
};

TEST_F(reservation, is_given_back_by_the_other_planes_when_one_fails)
{
    put("photo.pic", make_picture(side, side, 9));
    std::filesystem::create_symlink("/dev/full", path("photo.g8"));
    const program_result result = run(rgbsplit, {"photo"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, converter_tests::rgb_progress("photo") + "ERROR: cannot write photo.g8\n");
    EXPECT_GT(size("photo.r8"), 0u);
    expect_no_spare_space("photo.r8");
    expect_no_spare_space("photo.b8");
}

// A file size limit of 0 stops the very first write with SIGXFSZ: the space
// set aside ahead of it, before any byte was written, goes too.
TEST_F(reservation, is_given_back_when_the_first_write_is_stopped_by_a_signal)
{
    put("photo.pic", make_picture(2000, 2000, 9));
    const program_result result =
        run("/bin/sh", {"-c", "ulimit -f 0; exec \"$0\" photo", rgbsplit});
    EXPECT_EQ(result.signal == SIGXFSZ || result.exit_status == 128 + SIGXFSZ, true)
        << "status " << result.exit_status << ", signal " << result.signal;
    for (const std::string plane : {"photo.r8", "photo.g8", "photo.b8"}) {
        EXPECT_EQ(size(plane), 0u) << plane;
        EXPECT_EQ(allocated(plane), 0u) << plane << " keeps blocks set aside before its first write";
    }
}

struct signal_case {
    const char* title;
    int signal;
    std::string program;
    std::vector<std::string> args;
    std::vector<std::string> outputs;
};

void PrintTo(const signal_case& c, std::ostream* os)
{
    *os << c.title;
}

class ended_by_signal : public reservation, public ::testing::WithParamInterface<signal_case> {};

// The input is a pipe that delivers part of the picture and then waits, so the
// program stands mid-run, its outputs holding space ahead, when the signal comes.
TEST_P(ended_by_signal, gives_back_every_output_s_space_and_ends_by_the_signal)
{
    const signal_case& c = GetParam();
    const bool combining = c.program == wmerge;
    const std::string piped = combining ? "a.pic" : "photo.pic";
    if (combining) put("b.pic", make_picture(side, side, 2));
    ASSERT_EQ(mkfifo(path(piped).c_str(), 0644), 0);
    const int null_device = open("/dev/null", O_RDWR);
    program_options options{.folder = folder_, .descriptors = {null_device, null_device, null_device}};
    started_program child(c.program, c.args, options);
    close(null_device);
    const int writer = open_fifo_for_writing(path(piped), child.deadline());
    ASSERT_GE(writer, 0);
    const bytes part = first_bytes(make_picture(side, side, 1), 4 + (std::size_t{3} << 20));
    ASSERT_EQ(write(writer, part.data(), part.size()), static_cast<ssize_t>(part.size()));

    // Wait until every output has written a page or more, then end the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto started = [&] {
        for (const std::string& output : c.outputs) {
            if (size(output) == 0) return false;
        }
        return true;
    };
    while (!started() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(started()) << "the outputs were never written";
    for (const std::string& output : c.outputs) {
        EXPECT_GT(allocated(output), size(output) + slack)
            << output << ": nothing was set aside, the case shows nothing";
    }
    kill(child.pid(), c.signal);
    const ending end = child.wait();
    close(writer);
    EXPECT_EQ(end.signal, c.signal);
    for (const std::string& output : c.outputs) expect_no_spare_space(output);
}

const std::vector<std::string> planes{"photo.r8", "photo.g8", "photo.b8"};

INSTANTIATE_TEST_SUITE_P(
    cases, ended_by_signal,
    ::testing::Values(
        signal_case{"rgbsplit_interrupt", SIGINT, rgbsplit, {"photo"}, planes},
        signal_case{"rgbsplit_terminate", SIGTERM, rgbsplit, {"photo"}, planes},
        signal_case{"rgbsplit_hang_up", SIGHUP, rgbsplit, {"photo"}, planes},
        signal_case{"rgbsplit_broken_pipe", SIGPIPE, rgbsplit, {"photo"}, planes},
        signal_case{"rgbsplit_file_size_limit", SIGXFSZ, rgbsplit, {"photo"}, planes},
        signal_case{"rawconv_terminate", SIGTERM, rawconv, {"photo"}, {"photo.raw"}},
        signal_case{"rawconv_user_signal", SIGUSR1, rawconv, {"photo"}, {"photo.raw"}},
        signal_case{"wmerge_quit", SIGQUIT, wmerge, {"a.pic", "b.pic", "1", "1", "out.pic"}, {"out.pic"}},
        signal_case{
            "wmerge_interrupt", SIGINT, wmerge, {"a.pic", "b.pic", "1", "1", "out.pic"}, {"out.pic"}}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
