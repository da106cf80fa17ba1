#include "pic/checked_io.h"

#include <sys/stat.h>

#include <cerrno>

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
    if (stream == nullptr) return nullptr;
    struct stat status {};
    if (fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(stream);
        errno = EISDIR;
        return nullptr;
    }
    track_stream(stream);
    return stream;
}

std::FILE* open_for_writing(const char* path)
{
    std::FILE* stream = std::fopen(path, "wb");
    if (stream != nullptr) track_stream(stream);
    return stream;
}

bool is_same_file(const char* path, std::FILE* stream)
{
    struct stat named {};
    struct stat opened {};
    if (stat(path, &named) != 0 || fstat(fileno(stream), &opened) != 0) return false;
    return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

void use_no_stream_buffer(std::FILE* stream)
{
    std::setvbuf(stream, nullptr, _IONBF, 0);
}

bool write_fully(std::FILE* stream, std::span<const std::uint8_t> bytes)
{
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

void close_input(std::FILE* stream)
{
    untrack_stream(stream);
    std::fclose(stream);
}

bool close_output(std::FILE* stream)
{
    untrack_stream(stream);
    const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    const bool closed = std::fclose(stream) == 0;
    return flushed && closed;
}

}  // namespace pic
