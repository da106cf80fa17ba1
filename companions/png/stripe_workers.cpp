#include "companions/png/stripe_workers.h"

#include <system_error>
#include <utility>

#include "pic/platform.h"

namespace companions {

stripe_workers::stripe_workers(std::size_t threads, std::size_t slots, job work)
    : work_(std::move(work)), busy_(slots, 0)
{
    threads_.reserve(threads);
    // Where the system starts fewer threads than asked, the jobs run on those
    // it did start, or on the main thread; only the time changes, never a byte.
    try {
        for (std::size_t worker = 0; worker < threads; ++worker)
            threads_.emplace_back([this, worker] { serve(worker); });
    } catch (const std::system_error&) {
    }
}

stripe_workers::~stripe_workers()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void stripe_workers::submit(std::size_t slot)
{
    if (threads_.empty()) {
        work_(0, slot);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        busy_[slot] = 1;
        queue_.push_back(slot);
    }
    queued_.notify_one();
}

void stripe_workers::wait(std::size_t slot)
{
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return busy_[slot] == 0; });
}

void stripe_workers::serve(std::size_t worker)
{
    pic::platform::keep_terminating_signals_off_this_thread();
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        const std::size_t slot = queue_.front();
        queue_.pop_front();
        lock.unlock();
        work_(worker, slot);
        lock.lock();
        busy_[slot] = 0;
        done_.notify_all();
    }
}

}  // namespace companions
