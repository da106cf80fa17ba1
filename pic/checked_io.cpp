#include "pic/checked_io.h"

#include <cerrno>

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

std::FILE* open_for_reading(const char* path)
{
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) return nullptr;
    if (platform::identity_of(stream).directory) {
        std::fclose(stream);
        errno = EISDIR;
        return nullptr;
    }
    std::setvbuf(stream, nullptr, _IONBF, 0);
    track_stream(stream);
    watch_input(stream);
    return stream;
}

std::FILE* open_standard_input()
{
    platform::use_binary_mode(stdin);
    watch_input(stdin);
    return stdin;
}

void close_input(std::FILE* stream)
{
    if (stream == stdin) return;
    untrack_stream(stream);
    std::fclose(stream);
}

}  // namespace pic
