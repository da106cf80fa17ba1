#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// Helper threads, started through the platform layer so that each gets the
// stack it needs rather than the system's default (8 MiB on Linux, which under
// an address-space limit leaves room for few threads).
namespace pic::platform {

struct started_thread;
// Runs entry(argument) on a new thread with a stack of about stack_bytes (at
// least the system's least); nullptr when the system cannot start one.
started_thread* start_thread(void (*entry)(void*), void* argument, std::size_t stack_bytes);
// Waits for the thread to end and gives back what it held.
void join_thread(started_thread* thread);

}  // namespace pic::platform

namespace pic {

// Up to `count` helpers, each running body(index) with index from 0, the
// terminating signals kept off them. Where the system cannot start one, those
// started are all there are: a caller sizes its work by started(), never by
// what it asked for. The owner makes the bodies return before join().
class helper_threads {
   public:
    helper_threads() = default;
    helper_threads(std::size_t count, std::size_t stack_bytes, std::function<void(std::size_t)> body);
    ~helper_threads();
    helper_threads(const helper_threads&) = delete;
    helper_threads& operator=(const helper_threads&) = delete;

    // Starts them, once, where the default constructor started none.
    void start(std::size_t count, std::size_t stack_bytes, std::function<void(std::size_t)> body);
    std::size_t started() const { return threads_.size(); }
    // Waits for every helper; the destructor does it too.
    void join();

   private:
    struct start_point {
        helper_threads* owner;
        std::size_t index;
    };
    static void run(void* point);

    std::function<void(std::size_t)> body_;
    std::vector<start_point> points_;
    std::vector<platform::started_thread*> threads_;
};

}  // namespace pic
