#include "combine/combining.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "pic/checked_io.h"
#include "pic/output_rule.h"
#include "pic/run.h"

namespace combine {

std::string combined_size_limit()
{
    return std::to_string(max_combined_side) + " x " + std::to_string(max_combined_side);
}

std::size_t rows_per_block(std::size_t row_bytes)
{
    return row_bytes == 0 ? 1 : std::max<std::size_t>(1, row_block_bytes / row_bytes);
}

std::FILE* open_input_picture(const char* program, const char* path, const char* failure)
{
    std::FILE* stream = pic::open_for_reading(path);
    if (stream == nullptr) pic::fail(program, failure);
    return stream;
}

namespace {

// A missing low byte is EOF, all ones in 16 bits; only the low eight bits of a
// missing high byte survive the shift.
std::uint16_t lenient_word(const pic::header_read& read, std::size_t low)
{
    const std::uint16_t low_bits = low < read.count ? read.bytes[low] : 0xFFFF;
    const std::uint16_t high_bits = low + 1 < read.count ? read.bytes[low + 1] : 0xFF;
    return static_cast<std::uint16_t>((high_bits << 8) | low_bits);
}

}  // namespace

pic::pic_header lenient_header(const pic::header_read& read)
{
    return {lenient_word(read, 0), lenient_word(read, 2)};
}

pic::pic_header read_first_header(const char* program, std::FILE* stream)
{
    const pic::pic_header header = lenient_header(pic::read_pic_header(stream));
    // "colums" is the message as users and their scripts know it.
    if (header.width > max_combined_side) pic::fail(program, "too many colums");
    if (header.height > max_combined_side) pic::fail(program, "too many lines");
    return header;
}

void read_matching_header(const char* program, std::FILE* stream, pic::pic_header first,
                          const char* width_failure, const char* height_failure)
{
    const pic::pic_header header = lenient_header(pic::read_pic_header(stream));
    if (header.width != first.width) pic::fail(program, width_failure);
    if (header.height != first.height) pic::fail(program, height_failure);
}

pic::output_file create_out_picture(const char* program, const char* path,
                                    std::span<const named_input> inputs)
{
    pic::output_file out("out picture", [program](const pic::output_file&) {
        pic::fail(program, "unable to write out picture");
    });
    std::vector<std::FILE*> streams;
    for (const named_input& input : inputs) streams.push_back(input.stream);
    const std::array<pic::planned_output, 1> planned{{{path}}};
    const std::array<pic::output_file*, 1> outputs{&out};
    pic::open_outputs(
        {streams, planned,
         [&](const pic::clash& clash) {
             pic::fail(program,
                       (std::string("out picture is the same file as ") + inputs[clash.other].name).c_str());
         },
         [program](std::size_t) { pic::fail(program, "unable to open out picture"); }},
        outputs);
    return out;
}

void start_out_picture(pic::output_file& out, pic::pic_header header)
{
    const std::uint64_t row_bytes = std::uint64_t{header.width} * pic::bytes_per_pixel;
    out.expect_size(pic::pic_header_bytes + row_bytes * header.height);
    // Less than a page: it waits in the buffer for the first rows.
    out.write(pic::encode_pic_header(header));
}

row_block read_row_block(std::span<const row_source> sources, std::size_t rows)
{
    // Reading row by row stops at the first row that some input could not
    // deliver, and at the first input that could not: the first to deliver
    // the fewest rows.
    row_block block{rows, nullptr};
    for (const row_source& source : sources) {
        const std::size_t delivered =
            source.row_bytes == 0
                ? rows
                : std::fread(source.buffer.data(), source.row_bytes, rows, source.input.stream);
        if (delivered < block.rows) block = {delivered, source.input.name};
    }
    return block;
}

void finish_row_block(const char* program, const row_block& block)
{
    if (block.short_input == nullptr) return;
    pic::fail_keeping_written(program, (std::string(block.short_input) + " is truncated").c_str());
}

void close_pictures(std::span<const named_input> inputs, pic::output_file& out)
{
    for (const named_input& input : inputs) pic::close_input(input.stream);
    out.finish();
}

}  // namespace combine
