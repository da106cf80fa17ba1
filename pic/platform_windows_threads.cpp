// The Windows half of pic/threads.h: threads through the C runtime's
// _beginthreadex, so that the runtime's per-thread state is set up, with the
// stack reserved at the size asked.
#include <process.h>
#include <windows.h>

#include <cstdint>
#include <new>

#include "pic/threads.h"

namespace pic::platform {

struct started_thread {
    HANDLE handle;
    void (*entry)(void*);
    void* argument;
};

namespace {

unsigned __stdcall enter(void* started)
{
    const started_thread& thread = *static_cast<const started_thread*>(started);
    thread.entry(thread.argument);
    return 0;
}

}  // namespace

started_thread* start_thread(void (*entry)(void*), void* argument, std::size_t stack_bytes)
{
    auto* thread = new (std::nothrow) started_thread{nullptr, entry, argument};
    if (thread == nullptr) return nullptr;
    const std::uintptr_t handle = _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), enter, thread,
                                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == 0) {
        delete thread;
        return nullptr;
    }
    thread->handle = reinterpret_cast<HANDLE>(handle);
    return thread;
}

void join_thread(started_thread* thread)
{
    WaitForSingleObject(thread->handle, INFINITE);
    CloseHandle(thread->handle);
    delete thread;
}

}  // namespace pic::platform
