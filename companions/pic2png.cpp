#include "companions/pic2png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "companions/picture_input.h"
#include "companions/png_writer.h"
#include "filters/command_line.h"
#include "filters/filter_frame.h"
#include "pic/checked_io.h"
#include "pic/file_messages.h"
#include "pic/pic_header.h"
#include "pic/process_exit.h"
#include "pic/program_info.h"

namespace companions {

namespace {

constexpr const char* program = "pic2png";
// Rows are read and compressed a block of about this many bytes at a time.
constexpr std::size_t block_bytes = std::size_t{1} << 18;

// Chosen by measurement on a photograph-like 4096 x 4096 picture (bench/): the
// average filter on every row with zlib's run-length matching came out
// smallest (45.6% of the pixels, below every peer's default) and several times
// faster than the default search with adaptive filters (51.3%). Runs also keep
// flat pictures such as masks small, which Huffman coding alone would not.
constexpr png_codec::png_compression default_compression{1, Z_RLE, PNG_FILTER_AVG};
// Rows stored as they are: the quickest valid file to write, as large as the
// picture. Every compressing setting measured within 10% of the default's time.
constexpr png_codec::png_compression fast_compression{0, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE};

constexpr filters::filter_messages messages =
    filters::picture_reader_messages(program, "usage: pic2png [--mask] [--fast] [in.pic|-] [out.png|-]\n");
constexpr pic::program_description description{
    program, messages.usage_line,
    "Turns a PIC picture into an 8-bit RGB PNG file, or with --mask a mask picture\n"
    "into an 8-bit gray one. --fast stores the rows uncompressed, the quickest file\n"
    "to write. A missing name or - is standard input or output.\n"};

enum option_index : std::size_t { mask_option, fast_option };
constexpr std::array<filters::option_spec, 2> options{{{"--mask", nullptr}, {"--fast", nullptr}}};

// The bytes libpng made so far go to the out file.
void hand_on(png_codec::png_writer& writer, pic::output_file& out)
{
    out.write(writer.pending());
    writer.clear_pending();
}

}  // namespace

int run_pic2png(int argc, char** argv)
{
    pic::start_program();
    pic::answer_help_or_version(argc, argv, description);
    const filters::command_line line = filters::read_command_line(messages, argc, argv, options);
    const bool mask = line.given(mask_option);
    const filters::filter_names names = filters::split_filter_names(messages, line.names);

    std::FILE* in = filters::open_filter_input(messages, names.input);
    const std::string in_name = pic::input_name_of(names.input);
    const pic::pic_header header = companions::read_picture_header(
        program, in_name, in, mask ? companions::picture_kind::mask : companions::picture_kind::colour);
    if (header.width == 0 || header.height == 0) {
        pic::fail(program, ("a PNG file cannot hold a picture of " + std::to_string(header.width) + " x " +
                            std::to_string(header.height) + " pixels")
                               .c_str());
    }

    const std::array inputs{in};
    pic::output_file out = filters::open_filter_output(messages, names.output, inputs, 1);
    png_codec::png_writer writer;
    if (!writer.start(header.width, header.height, mask,
                      line.given(fast_option) ? fast_compression : default_compression))
        pic::fail(program, writer.failure().c_str());

    const std::size_t row_bytes = std::size_t{header.width} * (mask ? 1 : pic::bytes_per_pixel);
    const std::size_t block_rows = std::max<std::size_t>(1, block_bytes / row_bytes);
    std::vector<std::uint8_t> block(block_rows * row_bytes);
    for (std::size_t y = 0; y < header.height; y += block_rows) {
        const std::size_t wanted = std::min<std::size_t>(block_rows, header.height - y) * row_bytes;
        const pic::read_result read = pic::read_bytes(in, std::span(block).first(wanted));
        const std::size_t got = read.bytes;
        // The whole rows of a short block still go into the file.
        const std::size_t rows = got / row_bytes;
        if (!writer.write_rows(std::span(block).first(rows * row_bytes), static_cast<std::uint32_t>(rows)))
            pic::fail(program, writer.failure().c_str());
        hand_on(writer, out);
        if (got < wanted) {
            pic::fail_keeping_written(
                program,
                (read.error != 0 ? pic::cannot_read(in_name, read.error) : pic::truncated(in_name)).c_str());
        }
    }
    if (!writer.finish()) pic::fail(program, writer.failure().c_str());
    hand_on(writer, out);

    pic::close_input(in);
    out.finish();
    return 0;
}

}  // namespace companions
