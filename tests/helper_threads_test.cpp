// Helper threads through the platform layer: each body runs once with its own
// index, and where the system cannot start them all (an address-space limit
// that leaves room for a few stacks), those it started are all there are.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "pic/threads.h"
#include "tests/support/sanitized_build.h"

namespace {

constexpr std::size_t small_stack = std::size_t{64} << 10;

TEST(helper_threads, each_body_runs_once_with_its_index)
{
    for (const std::size_t count : {0, 1, 3, 64}) {
        std::vector<std::atomic<int>> runs(count);
        pic::helper_threads helpers(count, small_stack, [&](std::size_t index) { ++runs[index]; });
        EXPECT_EQ(helpers.started(), count);
        helpers.join();
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i], 1) << "helper " << i << " of " << count;
    }
}

// The address space the process holds now, in bytes.
std::size_t address_space_bytes()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// In a child of its own, since the limit stays with the process: room for
// about 16 stacks of 1 MiB. 64 helpers of 64 KiB fit (of the system's 8 MiB,
// two would); of 1 MiB, some start and the rest do not. The child's exit
// status tells.
TEST(helper_threads, stacks_are_the_size_asked_and_one_that_cannot_start_leaves_fewer)
{
    if (testing_support::sanitized_build)
        GTEST_SKIP() << "a sanitizer's shadow memory takes the address space";
#ifdef PICTOOLS_TESTS_EMULATED
    GTEST_SKIP() << "the emulator's own address space would count";
#endif
    const std::size_t held = address_space_bytes();
    if (held == 0) GTEST_SKIP() << "no /proc/self/statm to measure the address space";
    constexpr std::size_t stack = std::size_t{1} << 20;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{held + 16 * stack, held + 16 * stack};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(10);
        {
            pic::helper_threads small(64, small_stack, [](std::size_t) {});
            if (small.started() != 64) _exit(14);
        }
        std::atomic<std::size_t> ran{0};
        pic::helper_threads helpers(64, stack, [&](std::size_t) { ++ran; });
        const std::size_t started = helpers.started();
        helpers.join();
        if (started == 0) _exit(11);
        if (started == 64) _exit(12);
        _exit(ran == started ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no limit set, 11: none started, 12: all started, 13: a body "
                                         "ran that was not started or one started did not run, 14: not "
                                         "every small stack started";
}

}  // namespace
