/*
 * Each helper gets a pointer to its own entry in points_, through which run() finds the owner and
 * calls the shared body_ with that index. A helper may run while start() is still looping, so
 * body_ is set first.
 */
#include "pic/threads.h"

#include <new>
#include <utility>

#include "pic/platform.h"

namespace pic {

helper_threads::helper_threads(std::size_t count, std::size_t stack_bytes, std::function<void(std::size_t)> body)
{
    start(count, stack_bytes, std::move(body));
}

void helper_threads::start(std::size_t count, std::size_t stack_bytes, std::function<void(std::size_t)> body)
{
    body_ = std::move(body);
    // Reserved whole first: a helper holds the address of its start point.
    try {
        points_.reserve(count);
        threads_.reserve(count);
    } catch (const std::bad_alloc&) {
        // Without memory for the lists no helper starts, and started() stays 0.
        return;
    }
    for (std::size_t index = 0; index < count; ++index) {
        points_.push_back({this, index});
        platform::started_thread* thread = platform::start_thread(run, &points_.back(), stack_bytes);
        // Indexes stay gapless: the helpers running are exactly 0 to started() - 1.
        if (thread == nullptr) break;
        threads_.push_back(thread);
    }
}

helper_threads::~helper_threads()
{
    join();
}

void helper_threads::join()
{
    for (platform::started_thread* thread : threads_) platform::join_thread(thread);
    threads_.clear();
}

void helper_threads::run(void* point)
{
    platform::keep_terminating_signals_off_this_thread();
    const start_point& start = *static_cast<const start_point*>(point);
    start.owner->body_(start.index);
}

}  // namespace pic
