#include "pic/checked_io.h"

#include <cerrno>
#include <cstring>

#include "pic/file_messages.h"
#include "pic/output_rule.h"
#include "pic/platform.h"
#include "pic/process_exit.h"

namespace pic {

namespace {

bool errors_withheld = false;

void watch_input(std::FILE* input)
{
    if (errors_go_into(input)) errors_withheld = true;
}

}  // namespace

void fail(const char* program, const char* message)
{
    if (!errors_withheld) std::fprintf(stderr, "%s: %s\n", program, message);
    end_process(1);
}

void print_error(const char* text)
{
    if (!errors_withheld) std::fputs(text, stderr);
}

void start_messages()
{
    errors_withheld = false;
}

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
    track_stream(stream);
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

std::string read_failure(const char* path, int error)
{
    return cannot_read(input_name_of(path), error);
}

std::size_t read_or_fail(const char* program, const char* path, std::FILE* stream,
                         std::span<std::uint8_t> into)
{
    const read_result read = read_bytes(stream, into);
    if (read.error != 0) fail(program, read_failure(path, read.error).c_str());
    return read.bytes;
}

void close_input(std::FILE* stream)
{
    if (stream == stdin) return;
    untrack_stream(stream);
    std::fclose(stream);
}

}  // namespace pic
