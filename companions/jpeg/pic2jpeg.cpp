/*
 * Turns a PIC picture into a JPEG file in one pass from the input stream to the output. The
 * command line becomes a jpeg_settings, the picture's header is checked against it, and only then
 * is the output opened and a jpeg_writer fed with blocks of rows. The writer collects the file's
 * bytes in memory, so start, write_rows and finish are each followed by hand_on, which moves those
 * bytes to the output. Errors end the run inside the failing call, and the code after a check
 * counts on that call not returning.
 */
#include "companions/jpeg/pic2jpeg.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "companions/formats/picture_input.h"
#include "companions/jpeg/jpeg_limits.h"
#include "companions/jpeg/jpeg_writer.h"
#include "filters/command_line.h"
#include "filters/file_messages.h"
#include "filters/filter_frame.h"
#include "filters/program_start.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"
#include "pic/run.h"

namespace companions {

namespace {

constexpr const char* program = "pic2jpeg";
// The library's own default, which its command-line encoder keeps too.
constexpr int default_quality = 75;
// Rows go to the library in blocks of about this many bytes of pixels.
constexpr std::size_t rows_block_bytes = std::size_t{1} << 18;

constexpr filters::filter_messages messages = filters::picture_reader_messages(
    program,
    "usage: pic2jpeg [--mask] [--quality N] [--subsampling 444|422|420] [--progressive] [--optimize] "
    "[in.pic|-] [out.jpg|-]\n");
constexpr filters::program_description description{
    program, messages.usage_line,
    "Turns a PIC picture into a JPEG file, or with --mask a mask picture into a\n"
    "gray one. --quality N (1 to 100, 75 by default) scales the quantization\n"
    "tables; --subsampling 444, 422 or 420 (the default) keeps the colour at full\n"
    "resolution, halves it across, or halves it both ways. --progressive writes a\n"
    "progressive file, --optimize Huffman tables made for the picture; both hold\n"
    "the whole picture's coefficients, up to 512 MiB. A missing name or - is\n"
    "standard input or output.\n"};

// The values are positions in option_forms, by which parse_options asks the command line for each
// option, so both lists must keep the same order.
enum option_index : std::size_t {
    mask_option,
    quality_option,
    subsampling_option,
    progressive_option,
    optimize_option
};
// The second member says what value an option takes; it is null for a plain switch.
constexpr std::array<filters::option_form, 5> option_forms{{{"--mask", nullptr},
                                                            {"--quality", "a number"},
                                                            {"--subsampling", "444, 422 or 420"},
                                                            {"--progressive", nullptr},
                                                            {"--optimize", nullptr}}};

// The initializers go by jpeg_settings' member order: the three false values are progressive,
// optimize and gray.
struct pic2jpeg_options {
    jpeg_codec::jpeg_settings settings{default_quality, jpeg_codec::chroma_subsampling::both_420, false,
                                       false, false};
    std::vector<char*> names;
};

// Takes decimal digits alone, so a sign, a space or a fraction is refused, and so is an empty
// text, which leaves 0. Leading zeros pass: 075 gives 75.
int parse_quality(const char* text)
{
    int quality = 0;
    for (const char* digit = text; *digit != '\0'; ++digit) {
        // The bound is tested before another digit is added, which keeps the int from overflowing
        // on long input. 1000 leaves the loop as 1000 and fails the range check below; for 10000
        // the fifth digit finds 1000 already there, and the 0 set here fails that check too.
        if (*digit < '0' || *digit > '9' || quality > 100) {
            quality = 0;
            break;
        }
        quality = quality * 10 + (*digit - '0');
    }
    if (quality < 1 || quality > 100)
        pic::fail(program, "--quality takes a number from 1 to 100", messages.usage_line);
    return quality;
}

// The whole text must match, so 4:2:0 is refused. Nothing is returned after the last line because
// pic::fail does not come back.
jpeg_codec::chroma_subsampling parse_subsampling(const char* text)
{
    if (std::strcmp(text, "444") == 0) return jpeg_codec::chroma_subsampling::none_444;
    if (std::strcmp(text, "422") == 0) return jpeg_codec::chroma_subsampling::horizontal_422;
    if (std::strcmp(text, "420") == 0) return jpeg_codec::chroma_subsampling::both_420;
    pic::fail(program, "--subsampling takes 444, 422 or 420", messages.usage_line);
}

pic2jpeg_options parse_options(int argc, char** argv)
{
    filters::command_line line = filters::read_command_line(messages, argc, argv, option_forms);
    pic2jpeg_options options;
    jpeg_codec::jpeg_settings& settings = options.settings;
    // A --subsampling given together with --mask is still parsed, so a bad value is refused,
    // though a good one has no effect on a gray file.
    settings.gray = line.given(mask_option);
    if (line.given(quality_option)) settings.quality = parse_quality(line.value(quality_option));
    if (line.given(subsampling_option))
        settings.subsampling = parse_subsampling(line.value(subsampling_option));
    settings.progressive = line.given(progressive_option);
    settings.optimize = line.given(optimize_option);
    options.names = std::move(line.names);
    return options;
}

std::string size_of(const pic::pic_header& header)
{
    return std::to_string(header.width) + " x " + std::to_string(header.height);
}

// The coefficients past their bound, found from the size or as the library
// made them (the file's bytes held with them).
[[noreturn]] void fail_too_large_to_hold(const std::string& name, const pic::pic_header& header)
{
    pic::fail(program,
              (name + " is too large for --progressive and --optimize: a picture of " + size_of(header) +
               " needs more than " + std::to_string(jpeg_codec::whole_picture_memory_bytes >> 20) + " MiB")
                  .c_str());
}

// What a JPEG file cannot hold is refused before any output is made.
void refuse_what_cannot_be_made(const std::string& name, const pic::pic_header& header,
                                const jpeg_codec::jpeg_settings& settings)
{
    // The row loop relies on both sides being at least 1: the row size is a divisor there, and the
    // height is the upper bound of a clamp whose lower bound is 1.
    if (header.width == 0 || header.height == 0 || header.width > jpeg_codec::largest_side ||
        header.height > jpeg_codec::largest_side) {
        pic::fail(program,
                  (name + " holds a picture of " + size_of(header) + " pixels: a JPEG file holds 1 to " +
                   std::to_string(jpeg_codec::largest_side) + " a side")
                      .c_str());
    }
    // With 420 the coefficients take about 3 bytes a pixel: one brightness sample and two colour
    // samples at a quarter of the resolution, two bytes each. A picture of 16000 x 12000 needs
    // 576,000,000 bytes, past 512 MiB (536,870,912), and is refused; without --progressive and
    // --optimize it passes.
    if (jpeg_codec::holds_whole_picture(settings) &&
        jpeg_codec::whole_coefficient_bytes(header.width, header.height, settings) >
            jpeg_codec::whole_picture_memory_bytes)
        fail_too_large_to_hold(name, header);
}

// The bytes the library made so far go to the out file.
void hand_on(jpeg_codec::jpeg_writer& writer, pic::output_file& out)
{
    // Clearing must come after the write, or the bytes would be lost. Those left in the writer
    // count against its memory bound, so they are handed on after each block.
    out.write(writer.pending());
    writer.clear_pending();
}

}  // namespace

int run_pic2jpeg(int argc, char** argv)
{
    filters::start_program(argc, argv);
    filters::answer_help_or_version(argc, argv, description);
    const pic2jpeg_options options = parse_options(argc, argv);
    const jpeg_codec::jpeg_settings& settings = options.settings;
    const filters::filter_names names = filters::split_filter_names(messages, options.names);

    std::FILE* in = filters::open_filter_input(messages, names.input);
    const std::string in_name = filters::input_name_of(names.input);
    // The kind asked for here has to agree with row_bytes below: 1 byte a pixel for a mask,
    // pic::bytes_per_pixel for colour.
    const pic::pic_header header =
        read_picture_header(program, in_name, in, settings.gray ? picture_kind::mask : picture_kind::colour);
    refuse_what_cannot_be_made(in_name, header, settings);

    const std::array inputs{in};
    pic::output_file out = filters::open_filter_output(messages, names.output, inputs);
    jpeg_codec::jpeg_writer writer;
    // A picture that passed the size check can still reach the bound, since the file's untaken
    // bytes count too; it then gets the same message as one refused by its size.
    const auto fail_writing = [&] {
        if (writer.memory_exceeded()) fail_too_large_to_hold(in_name, header);
        pic::fail(program, writer.failure().c_str());
    };
    if (!writer.start(header.width, header.height, settings, jpeg_codec::whole_picture_memory_bytes))
        fail_writing();
    hand_on(writer, out);

    const std::size_t row_bytes = std::size_t{header.width} * (settings.gray ? 1 : pic::bytes_per_pixel);
    // As many whole rows as fit in a block, but at least one and no more than the picture has. A
    // colour row 6000 pixels wide is 18000 bytes, and 262144 / 18000 gives 14 rows; one of 65500
    // pixels, 196500 bytes, goes alone.
    const std::uint32_t block_rows =
        static_cast<std::uint32_t>(std::clamp<std::size_t>(rows_block_bytes / row_bytes, 1, header.height));
    std::vector<std::uint8_t> rows(block_rows * row_bytes);
    for (std::uint32_t y = 0; y < header.height;) {
        // The last block may be smaller: 4000 rows in blocks of 14 end with one of 10.
        const std::uint32_t count = std::min(block_rows, header.height - y);
        const std::span<std::uint8_t> wanted = std::span(rows).first(count * row_bytes);
        const pic::read_result read = pic::read_bytes(in, wanted);
        // The whole rows of a short picture still go into the file.
        const auto whole = static_cast<std::uint32_t>(read.bytes / row_bytes);
        if (!writer.write_rows(wanted.first(whole * row_bytes), whole)) fail_writing();
        hand_on(writer, out);
        // Tested only after the whole rows were handed on, so that they reach the output first.
        // With rows of 300 bytes, a read of 1000 gives 3 rows, and the 100 bytes of the unfinished
        // one are dropped.
        if (read.bytes < wanted.size())
            pic::fail_keeping_written(program, filters::short_input(in_name, read.error).c_str());
        y += count;
    }
    // With --progressive or --optimize the library codes the picture once it has all the rows, so
    // most of the file appears here and needs this last hand_on before out.finish().
    if (!writer.finish()) fail_writing();
    hand_on(writer, out);
    pic::close_input(in);
    out.finish();
    return 0;
}

}  // namespace companions
