/*
 * Lets the output file offer room and fills it directly from the input stream, keeping the last
 * read's error for the message.
 */
#include "filters/copy_stream.h"

#include "filters/file_messages.h"
#include "pic/checked_io.h"
#include "pic/run.h"

namespace filters {

void copy_stream(const char* program, std::FILE* in, const std::string& in_name, pic::output_file& out,
                 std::uint64_t count)
{
    int error = 0;
    const std::uint64_t copied = out.produce(count, 1, [&](std::uint64_t, std::span<std::uint8_t> room) {
        const pic::read_result read = pic::read_bytes(in, room);
        error = read.error;
        return read.bytes;
    });
    // An error of 0 means that the input just ended, which short_input reports as truncated.
    if (copied < count) pic::fail_keeping_written(program, short_input(in_name, error).c_str());
}

}  // namespace filters
