#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "pic/threads.h"

namespace companions {

// Helper threads that run jobs on numbered slots while the main thread waits
// for each slot in its own order. With no helper threads a job runs at once on
// the main thread. The destructor stops and joins every helper, on every way
// out of the run, a thrown exit included; a helper finishes the job it holds.
class stripe_workers {
   public:
    // work(worker, slot): worker tells the helpers apart, from 0.
    using job = std::function<void(std::size_t worker, std::size_t slot)>;

    stripe_workers(std::size_t threads, std::size_t slots, job work);
    ~stripe_workers();
    stripe_workers(const stripe_workers&) = delete;
    stripe_workers& operator=(const stripe_workers&) = delete;

    void submit(std::size_t slot);
    // Until the slot's job is done.
    void wait(std::size_t slot);

   private:
    void serve(std::size_t worker);

    job work_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable done_;
    // Slots given and not yet taken, in order: a ring of one place a slot,
    // made ahead, so that a submit allocates nothing.
    std::vector<std::size_t> queue_;
    std::size_t queue_first_ = 0;
    std::size_t queued_count_ = 0;
    std::vector<char> busy_;
    bool stopping_ = false;
    // Last, so that everything the helpers use is there before they start.
    pic::helper_threads threads_;
};

}  // namespace companions
