#include "combine/combining.h"

#include <algorithm>
#include <array>
#include <string>

#include "pic/checked_io.h"

namespace pic {

namespace {
constexpr const char* write_failure = "unable to write out picture";
}

std::size_t rows_per_block(std::size_t row_bytes)
{
    return row_bytes == 0 ? 1 : std::max<std::size_t>(1, row_block_bytes / row_bytes);
}

std::FILE* open_input_picture(const char* program, const char* path, const char* failure)
{
    std::FILE* stream = open_for_reading(path);
    if (stream == nullptr) fail(program, failure);
    use_no_stream_buffer(stream);
    return stream;
}

pic_header read_first_header(const char* program, std::FILE* stream)
{
    const pic_header header = read_pic_header(stream);
    if (header.width > max_dimension) fail(program, "too many colums");
    if (header.height > max_dimension) fail(program, "too many lines");
    return header;
}

void read_matching_header(const char* program, std::FILE* stream, pic_header first, const char* width_failure,
                          const char* height_failure)
{
    const pic_header header = read_pic_header(stream);
    if (header.width != first.width) fail(program, width_failure);
    if (header.height != first.height) fail(program, height_failure);
}

std::FILE* create_out_picture(const char* program, const char* path, std::span<const named_input> inputs)
{
    for (const named_input& input : inputs) {
        if (is_same_file(path, input.stream)) {
            fail(program, (std::string("out picture is the same file as ") + input.name).c_str());
        }
    }
    std::FILE* out = open_for_writing(path);
    if (out == nullptr) fail(program, "unable to open out picture");
    use_no_stream_buffer(out);
    return out;
}

aligned_output start_out_picture(std::FILE* out, std::span<std::uint8_t> buffer, pic_header header)
{
    aligned_output writer = start_aligned_output(out, buffer, 0);
    const std::uint64_t row_bytes = std::uint64_t{header.width} * bytes_per_pixel;
    expect_output_size(writer, pic_header_bytes + row_bytes * header.height);
    const auto bytes = encode_pic_header(header);
    std::copy(bytes.begin(), bytes.end(), output_room(writer).begin());
    // Less than a page: nothing is written yet, so nothing can fail.
    commit_output(writer, bytes.size());
    return writer;
}

row_block read_row_block(std::span<const row_source> sources, std::size_t rows)
{
    std::array<std::size_t, 3> delivered{};  // wmerge reads two inputs, maskcomp three
    std::size_t whole = rows;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const row_source& source = sources[i];
        delivered[i] = source.row_bytes == 0
                           ? rows
                           : std::fread(source.buffer.data(), source.row_bytes, rows, source.input.stream);
        whole = std::min(whole, delivered[i]);
    }
    if (whole == rows) return {rows, nullptr};
    // Row `whole` is where reading row by row stops: at the first input that
    // could not deliver it.
    std::size_t first_short = 0;
    while (delivered[first_short] != whole) ++first_short;
    return {whole, sources[first_short].input.name};
}

void commit_rows(const char* program, aligned_output& out, std::size_t bytes)
{
    if (!commit_output(out, bytes)) fail(program, write_failure);
}

void finish_row_block(const char* program, aligned_output& out, const row_block& block)
{
    if (block.short_input == nullptr) return;
    if (!drain_output(out)) fail(program, write_failure);
    fail(program, (std::string(block.short_input) + " is truncated").c_str());
}

void close_pictures(const char* program, std::span<const named_input> inputs, aligned_output& out)
{
    for (const named_input& input : inputs) close_input(input.stream);
    const bool drained = drain_output(out);
    if (!close_output(out.stream) || !drained) fail(program, write_failure);
}

}  // namespace pic
