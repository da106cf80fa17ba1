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

std::FILE* open_for_reading_buffered(const char* path)
{
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) return nullptr;
    if (platform::identity_of(stream).directory) {
        std::fclose(stream);
        errno = EISDIR;
        return nullptr;
    }
    track_stream(stream);
    return stream;
}

std::FILE* open_for_reading(const char* path)
{
    std::FILE* stream = open_for_reading_buffered(path);
    if (stream != nullptr) std::setvbuf(stream, nullptr, _IONBF, 0);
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
