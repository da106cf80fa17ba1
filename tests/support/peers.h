#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

bool peer_installed(const std::string& command);
// CI installs every peer, so there a missing one fails the check instead of skipping it.
bool peers_required();

}  // namespace testing_support

// Skips the rest of the test when the peer tool is missing; fails it under CI.
#define REQUIRE_PEER(command, package)                                                 \
    do {                                                                               \
        if (!testing_support::peer_installed(command)) {                               \
            if (testing_support::peers_required())                                     \
                FAIL() << command " is not installed (apt-get install " package ")";   \
            GTEST_SKIP() << command " is not installed (apt-get install " package ")"; \
        }                                                                              \
    } while (false)
