#include "companions/png/stripe_workers.h"

#include <utility>

namespace companions {

namespace {

// A helper filters and compresses through zlib, whose state is on the heap:
// its own frames take a few KiB.
constexpr std::size_t helper_stack_bytes = std::size_t{256} << 10;

}  // namespace

// Where the system starts fewer threads than asked, the jobs run on those it
// did start, or on the main thread; only the time changes, never a byte.
stripe_workers::stripe_workers(std::size_t threads, std::size_t slots, job work)
    : work_(std::move(work)), queue_(slots, 0), busy_(slots, 0),
      threads_(threads, helper_stack_bytes, [this](std::size_t worker) { serve(worker); })
{
}

stripe_workers::~stripe_workers()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    threads_.join();
}

void stripe_workers::submit(std::size_t slot)
{
    if (threads_.started() == 0) {
        work_(0, slot);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        busy_[slot] = 1;
        queue_[(queue_first_ + queued_count_) % queue_.size()] = slot;
        ++queued_count_;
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
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [&] { return stopping_ || queued_count_ != 0; });
        if (stopping_) return;
        const std::size_t slot = queue_[queue_first_];
        queue_first_ = (queue_first_ + 1) % queue_.size();
        --queued_count_;
        lock.unlock();
        work_(worker, slot);
        lock.lock();
        busy_[slot] = 0;
        done_.notify_all();
    }
}

}  // namespace companions
