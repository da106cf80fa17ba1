// The POSIX half of pic/threads.h: threads through pthread_create, with the
// stack size set in their attributes.
#include <limits.h>
#include <pthread.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <new>

#include "pic/threads.h"

namespace pic::platform {

struct started_thread {
    pthread_t thread;
    void (*entry)(void*);
    void* argument;
};

namespace {

void* enter(void* started)
{
    const started_thread& thread = *static_cast<const started_thread*>(started);
    thread.entry(thread.argument);
    return nullptr;
}

// The helpers allocate little and only while they warm up, while glibc would
// give each one a heap of its own, 64 MiB of address space: under a limit on
// it (ulimit -v), a few such heaps leave no room for the picture's buffers.
// The helpers' rows (up to some 24 MiB in blocks of a few MiB) are taken from
// that heap and given back to it, not to the system: each block given back
// to the system was a call that stopped every processor the helpers had run
// on, 5 ms in all at the end of a run on 8.
void share_one_heap()
{
#if defined(__GLIBC__)
    static const bool shared = mallopt(M_ARENA_MAX, 1) == 1 && mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1 &&
                               mallopt(M_TRIM_THRESHOLD, 64 << 20) == 1;
    static_cast<void>(shared);
#endif
}

}  // namespace

started_thread* start_thread(void (*entry)(void*), void* argument, std::size_t stack_bytes)
{
    share_one_heap();
    auto* thread = new (std::nothrow) started_thread{{}, entry, argument};
    if (thread == nullptr) return nullptr;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        delete thread;
        return nullptr;
    }
    const std::size_t least = PTHREAD_STACK_MIN;
    const bool started = pthread_attr_setstacksize(&attributes, std::max(stack_bytes, least)) == 0 &&
                         pthread_create(&thread->thread, &attributes, enter, thread) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        delete thread;
        return nullptr;
    }
    return thread;
}

void join_thread(started_thread* thread)
{
    pthread_join(thread->thread, nullptr);
    delete thread;
}

}  // namespace pic::platform
