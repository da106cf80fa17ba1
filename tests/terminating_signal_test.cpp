// The outputs' signal handlers give reserved space back, but only on signals
// nobody else handles: a harness that runs the programs in-process (libFuzzer
// times its runs with SIGALRM) keeps its own.
#include <gtest/gtest.h>
#include <signal.h>

#include "pic/platform.h"

namespace {

void harness_handler(int) {}

TEST(terminating_signals, a_handler_already_installed_stays)
{
    struct sigaction harness {};
    harness.sa_handler = harness_handler;
    sigemptyset(&harness.sa_mask);
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGALRM, &harness, &saved), 0);
    struct sigaction untouched_before {};
    ASSERT_EQ(sigaction(SIGUSR1, nullptr, &untouched_before), 0);
    ASSERT_EQ(untouched_before.sa_handler, SIG_DFL);

    pic::platform::on_terminating_signal([] {});

    struct sigaction alarm_now {};
    ASSERT_EQ(sigaction(SIGALRM, nullptr, &alarm_now), 0);
    EXPECT_EQ(alarm_now.sa_handler, harness_handler);
    struct sigaction user_now {};
    ASSERT_EQ(sigaction(SIGUSR1, nullptr, &user_now), 0);
    EXPECT_NE(user_now.sa_handler, SIG_DFL) << "a default action is still taken over";
    sigaction(SIGALRM, &saved, nullptr);
}

}  // namespace
