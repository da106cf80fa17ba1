#include "pic/checked_io.h"

#include <cerrno>

#include "pic/platform.h"
#include "pic/process_exit.h"

namespace pic {

void fail(const char* program, const char* message)
{
    std::fprintf(stderr, "%s: %s\n", program, message);
    end_process(1);
}

std::FILE* open_for_reading(const char* path)
{
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) {
        // Some systems refuse to open a directory at all, with a reason of their own.
        if (platform::identity_of(path).directory) errno = EISDIR;
        return nullptr;
    }
    if (platform::identity_of(stream).directory) {
        std::fclose(stream);
        errno = EISDIR;
        return nullptr;
    }
    std::setvbuf(stream, nullptr, _IONBF, 0);
    track_stream(stream);
    return stream;
}

std::FILE* open_standard_input()
{
    platform::use_binary_mode(stdin);
    return stdin;
}

bool is_same_file(const char* path, std::FILE* stream)
{
    return platform::same_file(platform::identity_of(path), platform::identity_of(stream));
}

bool standard_output_is(std::FILE* input)
{
    const platform::file_identity out = platform::identity_of(stdout);
    return out.storage && platform::same_file(out, platform::identity_of(input));
}

void close_input(std::FILE* stream)
{
    if (stream == stdin) return;
    untrack_stream(stream);
    std::fclose(stream);
}

}  // namespace pic
