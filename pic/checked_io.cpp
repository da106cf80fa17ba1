#include "pic/checked_io.h"

#include <cerrno>

#include "pic/exit_list.h"
#include "pic/platform.h"
#include "pic/run.h"

namespace pic {

std::FILE* open_for_reading_buffered(const char* path)
{
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) {
        // Some systems refuse to open a directory at all, with a reason of
        // their own; any other reason is the open's, which the look at the
        // name must not replace.
        const int error = errno;
        errno = platform::identity_of(path).directory ? EISDIR : error;
        return nullptr;
    }
    if (platform::identity_of(stream).directory) {
        std::fclose(stream);
        errno = EISDIR;
        return nullptr;
    }
    list_input(stream);
    watch_input(stream);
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
    watch_input(stdin);
    return stdin;
}

read_result read_bytes(std::FILE* stream, std::span<std::uint8_t> into)
{
    if (into.empty()) return {0, 0};
    const std::size_t got = std::fread(into.data(), 1, into.size(), stream);
    if (got == into.size() || !std::ferror(stream)) return {got, 0};
    const int error = errno;
    // Left set, the flag would make a later call's short count look like a failure again.
    std::clearerr(stream);
    return {got, error == 0 ? EIO : error};
}

int read_byte(std::FILE* stream, int& error)
{
    std::uint8_t byte = 0;
    const read_result read = read_bytes(stream, std::span(&byte, 1));
    if (read.error != 0 && error == 0) error = read.error;
    return read.bytes == 1 ? byte : EOF;
}

void close_input(std::FILE* stream)
{
    if (stream == stdin) return;
    unlist_input(stream);
    std::fclose(stream);
}

}  // namespace pic
