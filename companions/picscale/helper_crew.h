#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "companions/picscale/thread_budget.h"
#include "companions/picscale/wake_point.h"
#include "pic/threads.h"

namespace companions {

// What both ways of sharing a picture among helper threads need around their
// work: the helpers, each held until the run goes and all stopped together;
// where the helpers and the calling thread sleep; and the source rows known
// whole, all of them until a row is found short, and then only fewer.
class helper_crew {
   public:
    explicit helper_crew(std::uint32_t source_rows) : whole_rows_(source_rows) {}
    ~helper_crew() { stop(); }
    helper_crew(const helper_crew&) = delete;
    helper_crew& operator=(const helper_crew&) = delete;

    // Up to `count` helpers, each running body(index) once the run goes;
    // fewer where the system cannot start them all.
    void start(std::size_t count, const std::function<void(std::size_t)>& body)
    {
        threads_.start(count, helper_stack_bytes, [this, body](std::size_t helper) {
            helper_wake_.wait_until([&] { return ready_.load(); });
            body(helper);
        });
    }
    std::size_t started() const { return threads_.started(); }
    void go()
    {
        ready_.store(true);
        helper_wake_.wake();
    }
    // Every helper leaves its waits and its work, and is joined.
    void stop()
    {
        stopping_.store(true);
        go();
        threads_.join();
    }
    bool stopping() const { return stopping_.load(std::memory_order_relaxed); }

    std::uint32_t whole_rows() const { return whole_rows_.load(); }
    // A source row was found short: the rows before `rows` are whole.
    void note_end(std::uint32_t rows)
    {
        std::uint32_t whole = whole_rows_.load();
        while (rows < whole && !whole_rows_.compare_exchange_weak(whole, rows)) {
        }
        main_wake_.wake();
    }

    wake_point& helper_wake() { return helper_wake_; }
    wake_point& main_wake() { return main_wake_; }

   private:
    std::atomic<std::uint32_t> whole_rows_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> ready_{false};
    wake_point helper_wake_;
    wake_point main_wake_;
    // Last, so that what the helpers wait on is there before they start.
    pic::helper_threads threads_;
};

}  // namespace companions
