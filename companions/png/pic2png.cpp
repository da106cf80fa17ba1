/*
 * Turns a PIC picture into a PNG file, from command line to finished output. Options are parsed
 * and checked first, then the input is opened and its header read, and only a picture with pixels
 * gets as far as opening the output. The encoder then reads the rows from the input and writes the
 * file itself, and reports how it ended. The failure paths differ in whether what was written is
 * kept, so their order and choice of call matter.
 */
#include "companions/png/pic2png.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "companions/formats/picture_input.h"
#include "companions/formats/thread_count.h"
#include "companions/png/png_encoder.h"
#include "filters/command_line.h"
#include "filters/file_messages.h"
#include "filters/filter_frame.h"
#include "filters/program_start.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"
#include "pic/run.h"

namespace companions {

namespace {

constexpr const char* program = "pic2png";
constexpr int default_level = 1;
constexpr int fast_level = 0;
constexpr filters::filter_messages messages = filters::picture_reader_messages(
    program, "usage: pic2png [--mask] [--fast | --level N] [--threads N] [in.pic|-] [out.png|-]\n");
constexpr filters::program_description description{
    program, messages.usage_line,
    "Turns a PIC picture into an 8-bit RGB PNG file, or with --mask a mask picture\n"
    "into an 8-bit gray one. --level N (0 to 9) trades speed for size: 1, the\n"
    "default, filters by the average and compresses runs, the smallest on\n"
    "photographs; 2 to 9 search zlib's way, far smaller on drawn, flat pictures;\n"
    "0, also named --fast, stores the rows uncompressed, the quickest file to\n"
    "write. --threads N compresses on N threads (1 to 256; by default one for\n"
    "each processor the run may use); the file is the same whatever N. A missing\n"
    "name or - is standard input or output.\n"};

// These values index option_forms and are what line.given and line.value are asked with, so the
// two lists must keep the same order.
enum option_index : std::size_t { mask_option, fast_option, level_option, threads_option };
constexpr std::array<filters::option_form, 4> option_forms{
    {{"--mask", nullptr}, {"--fast", nullptr}, {"--level", "a number"}, {"--threads", "a number"}}};

// The defaults stand for options not given; parse_options overwrites only those it finds on the
// command line.
struct pic2png_options {
    bool mask = false;
    int level = default_level;
    unsigned threads = 0;  // 0: one for each usable processor
    std::vector<char*> names;
};

// Decimal digits, leading zeros and all, as every count the companions take.
int parse_level(const char* text)
{
    int level = 0;
    for (const char* digit = text; *digit != '\0'; ++digit) {
        // Testing level before multiplying keeps a long number from overflowing: for 123 the level
        // is 12 when the 3 is reached, and the loop ends with -1. A two-digit number such as 10
        // leaves the loop whole and is caught by the range test below, while 007 gives 7.
        if (*digit < '0' || *digit > '9' || level > 9) {
            level = -1;
            break;
        }
        level = level * 10 + (*digit - '0');
    }
    if (level < 0 || level > 9) pic::fail(program, "--level takes a number from 0 to 9", messages.usage_line);
    return level;
}

pic2png_options parse_options(int argc, char** argv)
{
    filters::command_line line = filters::read_command_line(messages, argc, argv, option_forms);
    pic2png_options options;
    options.mask = line.given(mask_option);
    // Tested before either is applied, so the pair is refused even where both mean the same, as
    // --fast with --level 0.
    if (line.given(fast_option) && line.given(level_option))
        pic::fail(program, "--fast is --level 0: give one of them", messages.usage_line);
    if (line.given(fast_option)) options.level = fast_level;
    if (line.given(level_option)) options.level = parse_level(line.value(level_option));
    if (line.given(threads_option)) options.threads = parse_thread_count(messages, line.value(threads_option));
    options.names = std::move(line.names);
    return options;
}

}  // namespace

int run_pic2png(int argc, char** argv)
{
    filters::start_program(argc, argv);
    filters::answer_help_or_version(argc, argv, description);
    const pic2png_options options = parse_options(argc, argv);
    const filters::filter_names names = filters::split_filter_names(messages, options.names);

    std::FILE* in = filters::open_filter_input(messages, names.input);
    // This takes the header off the input, leaving the stream at the first row for the encoder.
    // The --mask option decides which kind of picture is expected here, and later whether the PNG
    // is gray.
    const pic::pic_header header = companions::read_picture_header(
        program, filters::input_name_of(names.input), in,
        options.mask ? companions::picture_kind::mask : companions::picture_kind::colour);
    // A PIC header can carry a side of 0, which PNG does not allow. Testing here, before the
    // output is opened, means such a picture never gets as far as an output file.
    if (header.width == 0 || header.height == 0) {
        pic::fail(program,
                  filters::not_supported(filters::input_name_of(names.input),
                                         "a picture of " + std::to_string(header.width) + " x " +
                                             std::to_string(header.height) +
                                             " pixels is not supported: a PNG file holds 1 or more a side")
                      .c_str());
    }

    const std::array inputs{in};
    pic::output_file out = filters::open_filter_output(messages, names.output, inputs);
    // The thread count of 0 left by parse_options is turned into a real number by threads_to_use
    // here, so the encoder is not handed the 0 that stands for the default.
    const png_codec::png_encoder encoder(
        {header.width, header.height, options.mask, options.level, threads_to_use(options.threads)});
    const png_codec::encode_result made = encoder.encode(in, out);
    if (made.end == png_codec::encode_end::out_of_memory) pic::fail(program, "out of memory");
    // A short input goes through fail_keeping_written, so the part of the PNG already encoded
    // stays, but the run still counts as failed. Running out of memory above takes the plain fail
    // instead.
    if (made.end == png_codec::encode_end::input_short)
        pic::fail_keeping_written(
            program, filters::short_input(filters::input_name_of(names.input), made.read.error).c_str());

    pic::close_input(in);
    // Reached only after the two failed ends above are ruled out, and after the input is closed,
    // so the output is finished last.
    out.finish();
    return 0;
}

}  // namespace companions
