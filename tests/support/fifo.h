#pragma once

#include <chrono>
#include <filesystem>

namespace testing_support {

// Opens a FIFO's writing end once a program has opened it for reading, as a
// blocking open would, but gives up at the deadline (a program that never
// started or never opens it) and returns -1. The descriptor blocks as usual.
int open_fifo_for_writing(const std::filesystem::path& fifo, std::chrono::steady_clock::time_point deadline);

}  // namespace testing_support
