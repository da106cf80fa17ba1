#pragma once

#include <cstddef>

// What picscale's helper threads may take, whichever order of work they run:
// stated in picscale(1), and the same for both.
namespace companions {

// Each helper's stack: it runs the kernels on rows it is handed, and its own
// frames are small.
inline constexpr std::size_t helper_stack_bytes = std::size_t{256} << 10;
// What one helper holds of its own or of the shared rings, and what all of
// them hold together: a picture whose helpers would need more is scaled on
// fewer, or on the calling thread alone.
inline constexpr std::size_t most_helper_bytes = std::size_t{2} << 20;
inline constexpr std::size_t most_helpers_bytes = std::size_t{24} << 20;
// Rings that every helper reads may take this much whatever the helpers.
inline constexpr std::size_t most_shared_bytes = std::size_t{8} << 20;
// A thread is started for each this many multiply-adds of the whole picture
// at most (a few milliseconds of work): starting one costs tens of
// microseconds and some 30 KiB, which a tall, narrow picture's many threads
// would add up to more than its rows hold.
inline constexpr double helper_multiply_adds = 8 << 20;

}  // namespace companions
