/*
 * Opens, checks, reads and closes the pictures of a run that combines several inputs into one
 * output. The first header fixes the size, and the other inputs are compared with it before rows
 * are read or written. Helpers return only on success, as each failure ends in fail, so callers
 * have no results to test.
 */
#include "pic/combining.h"

#include <string>

#include "pic/checked_io.h"

namespace pic {

namespace {
constexpr const char* write_failure = "unable to write out picture";
}

std::FILE* open_input_picture(const char* program, const char* path, const char* failure,
                              std::span<char> stream_buffer)
{
    std::FILE* stream = open_for_reading(path);
    if (stream == nullptr) fail(program, failure);
    use_stream_buffer(stream, stream_buffer);
    return stream;
}

pic_header read_first_header(const char* program, std::FILE* stream)
{
    const pic_header header = read_pic_header(stream);
    // Later pictures must equal this size, so checking the limits here covers them too.
    if (header.width > max_dimension) fail(program, "too many colums");
    if (header.height > max_dimension) fail(program, "too many lines");
    return header;
}

void read_matching_header(const char* program, std::FILE* stream, pic_header first,
                          const char* width_failure, const char* height_failure)
{
    const pic_header header = read_pic_header(stream);
    // When both dimensions differ, the width message is the one given.
    if (header.width != first.width) fail(program, width_failure);
    if (header.height != first.height) fail(program, height_failure);
}

std::FILE* create_out_picture(const char* program, const char* path,
                              std::span<const named_input> inputs, std::span<char> stream_buffer)
{
    // Every input must already be open here, since the path is compared with their streams.
    for (const named_input& input : inputs) {
        if (is_same_file(path, input.stream)) {
            fail(program, (std::string("out picture is the same file as ") + input.name).c_str());
        }
    }
    std::FILE* out = open_for_writing(path);
    if (out == nullptr) fail(program, "unable to open out picture");
    use_stream_buffer(out, stream_buffer);
    return out;
}

void read_row(const char* program, const named_input& input, std::span<std::uint8_t> row)
{
    if (!read_fully(input.stream, row)) {
        fail(program, (std::string(input.name) + " is truncated").c_str());
    }
}

void write_row(const char* program, std::FILE* out, std::span<const std::uint8_t> row)
{
    if (!write_fully(out, row)) fail(program, write_failure);
}

void close_pictures(const char* program, std::span<const named_input> inputs, std::FILE* out)
{
    // Buffered bytes may fail to reach the file as late as the close, so closing the output is
    // checked like writing a row.
    for (const named_input& input : inputs) close_input(input.stream);
    if (!close_output(out)) fail(program, write_failure);
}

}  // namespace pic
