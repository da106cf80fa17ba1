#include "pic/process_exit.h"

#include <array>
#include <cstdlib>

#include "pic/checked_io.h"
#include "pic/output_file.h"
#include "pic/platform.h"

namespace pic {

void start_program()
{
    start_messages();
    if (platform::open_standard_descriptors()) return;
    // Going on could put a file on a standard descriptor and messages into it.
    std::fputs("cannot open the null device for a closed standard descriptor\n", stderr);
    end_process(1);
}

#ifdef PICTOOLS_CATCHABLE_EXIT

namespace {
// The most input streams a run holds are rgbjoin's three planes; a few
// spare slots cost nothing.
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
    release_live_outputs();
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
    release_live_outputs();
    std::exit(status);
}

#endif

}  // namespace pic
