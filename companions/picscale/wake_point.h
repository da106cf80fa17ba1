#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace companions {

// Where threads sleep until a condition on atomics holds: a wake costs nothing
// while nobody sleeps there. (The standard library's wait on an atomic lost
// wake-ups on one target.)
class wake_point {
   public:
    template <typename Ready>
    void wait_until(const Ready& ready)
    {
        // Most waits are for a task another thread is about to end: a few
        // yields first (which also give a processor to that thread when
        // threads outnumber processors) spare the sleep and the wake.
        for (int tries = 0; tries < yields_before_sleep; ++tries) {
            if (ready()) return;
            std::this_thread::yield();
        }
        if (ready()) return;
        std::unique_lock lock(mutex_);
        sleepers_.fetch_add(1);
        while (!ready()) condition_.wait(lock);
        sleepers_.fetch_sub(1);
    }
    // After the condition's atomics changed.
    void wake()
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (sleepers_.load() == 0) return;
        { const std::lock_guard lock(mutex_); }
        condition_.notify_all();
    }

   private:
    static constexpr int yields_before_sleep = 64;
    std::mutex mutex_;
    std::condition_variable condition_;
    std::atomic<int> sleepers_{0};
};

}  // namespace companions
