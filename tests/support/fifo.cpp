#include "tests/support/fifo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace testing_support {

int open_fifo_for_writing(const std::filesystem::path& fifo, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        // Without a reader a non-blocking open fails at once with ENXIO.
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) {
            fcntl(writer, F_SETFL, fcntl(writer, F_GETFL) & ~O_NONBLOCK);
            return writer;
        }
        if (errno != ENXIO && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        usleep(2000);
    }
}

}  // namespace testing_support
