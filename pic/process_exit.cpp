#include "pic/process_exit.h"

#include <array>
#include <cstdlib>

namespace pic {

#ifdef PICTOOLS_CATCHABLE_EXIT

namespace {
// A run holds at most five streams; a few spare slots cost nothing.
std::array<std::FILE*, 16> tracked_streams{};
}  // namespace

void track_stream(std::FILE* stream)
{
    for (auto& slot : tracked_streams) {
        if (slot == nullptr) {
            slot = stream;
            return;
        }
    }
    std::abort();
}

void untrack_stream(std::FILE* stream)
{
    for (auto& slot : tracked_streams) {
        if (slot == stream) slot = nullptr;
    }
}

void end_process(int status)
{
    for (auto& slot : tracked_streams) {
        if (slot != nullptr) std::fclose(slot);
        slot = nullptr;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    throw process_exit{status};
}

#else

void track_stream(std::FILE*) {}
void untrack_stream(std::FILE*) {}

void end_process(int status)
{
    std::exit(status);
}

#endif

}  // namespace pic
