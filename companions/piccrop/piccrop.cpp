/*
 * Cuts a window out of a PIC or mask picture and writes it as a new picture, row by row.
 * parse_options settles the window, the fill and the file names before any file is opened. For
 * each output row, run_piccrop asks row_source for the matching picture row, or takes an empty one
 * outside the picture, and window_pixels joins its pixels with the fill. The output rows go from
 * top to bottom, which keeps the requests to row_source in the rising order it needs.
 */
#include "companions/piccrop/piccrop.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "companions/formats/picture_input.h"
#include "companions/piccrop/crop_window.h"
#include "companions/piccrop/row_source.h"
#include "companions/piccrop/window_row.h"
#include "filters/command_line.h"
#include "filters/file_messages.h"
#include "filters/filter_frame.h"
#include "filters/program_start.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"
#include "pic/platform.h"
#include "pic/run.h"

namespace companions {

namespace {

constexpr const char* program = "piccrop";
constexpr filters::filter_messages messages = filters::picture_maker_messages(
    program, "usage: piccrop [--mask] [--fill R,G,B|V] WxH+X+Y [in.pic|-] [out.pic|-]\n");
constexpr filters::program_description description{
    program, messages.usage_line,
    "Cuts a window of W x H pixels out of a PIC picture, or with --mask a mask\n"
    "picture, its top left corner at column X and row Y. X and Y may be negative\n"
    "and the window may reach outside the picture: what lies outside is the fill,\n"
    "R,G,B (0,0,0 by default), or one value for a mask picture (255 by default,\n"
    "where maskcomp shows the background). A missing name or - is standard input\n"
    "or output.\n"};

// These values index option_forms, so both lists must keep the same order.
enum option_index : std::size_t { mask_option, fill_option };
constexpr std::array<filters::option_form, 2> option_forms{
    {{"--mask", nullptr}, {"--fill", "a fill colour"}}};

constexpr std::array<std::uint8_t, 3> default_colour_fill{0, 0, 0};
constexpr std::uint8_t default_mask_fill = 255;

struct piccrop_options {
    bool mask = false;
    crop_window window{};
    // One byte per channel; its size also serves as the pixel size for the whole run.
    std::vector<std::uint8_t> fill;
    std::vector<char*> names;
};

// Checks the arguments in an order that matters: --mask is settled first because it decides how
// many values --fill takes, wherever the two stand on the command line.
piccrop_options parse_options(int argc, char** argv)
{
    const filters::command_line line = filters::read_command_line(messages, argc, argv, option_forms);
    piccrop_options options;
    options.mask = line.given(mask_option);
    // The first name is the window, so at least one is needed; the file names may be missing.
    if (line.names.empty()) pic::fail(program, "bad number of arguments", messages.usage_line);
    const std::optional<crop_window> window = parse_crop_window(line.names.front());
    if (!window) {
        pic::fail(program, (std::string("bad window ") + line.names.front() +
                            " (WIDTHxHEIGHT+X+Y or WIDTHxHEIGHT, sides from 1 to 65535, X and Y signed as "
                            "+5 or -5)")
                               .c_str());
    }
    // The parser lets sides of up to nine digits through. Refusing the ones above the format's
    // limit here is what lets run_piccrop narrow them to 16 bits without loss.
    if (!pic::fits_pic(window->width, window->height))
        pic::fail(program, filters::size_above_limit(window->width, window->height).c_str());
    options.window = *window;
    if (line.given(fill_option)) {
        const std::optional<std::vector<std::uint8_t>> fill =
            parse_fill(line.value(fill_option), options.mask ? 1 : 3);
        if (!fill) {
            pic::fail(program, (std::string("bad fill ") + line.value(fill_option) +
                                (options.mask ? " (one value from 0 to 255 for a mask picture)"
                                              : " (R,G,B, each from 0 to 255)"))
                                   .c_str());
        }
        options.fill = *fill;
    } else if (options.mask) {
        options.fill = {default_mask_fill};
    } else {
        options.fill.assign(default_colour_fill.begin(), default_colour_fill.end());
    }
    // The window is dropped from the names, leaving only input and output for split_filter_names.
    options.names.assign(line.names.begin() + 1, line.names.end());
    return options;
}

}  // namespace

int run_piccrop(int argc, char** argv)
{
    filters::start_program(argc, argv);
    filters::answer_help_or_version(argc, argv, description);
    const piccrop_options options = parse_options(argc, argv);
    const filters::filter_names names = filters::split_filter_names(messages, options.names);

    std::FILE* in = filters::open_filter_input(messages, names.input);
    const std::string in_name = filters::input_name_of(names.input);
    const pic::pic_header header =
        read_picture_header(program, in_name, in, options.mask ? picture_kind::mask : picture_kind::colour);
    // 3 for a colour picture and 1 for a mask, since parse_options gives the fill one byte per
    // channel.
    const std::size_t channels = options.fill.size();
    const std::size_t row_bytes = std::size_t{header.width} * channels;
    // A stored file was held to its header's size as it was read: every row is there to seek to.
    const std::optional<std::uint64_t> size = pic::platform::regular_file_size(in);
    // With no file size, or one below what the header calls for, the input is read through instead
    // of being sought in. A 100 x 50 colour picture needs the header and 15000 bytes.
    const bool stored = size && *size >= pic::pic_header_bytes + std::uint64_t{row_bytes} * header.height;

    const crop_window& window = options.window;
    const pic::pic_header out_header{static_cast<std::uint16_t>(window.width),
                                     static_cast<std::uint16_t>(window.height)};
    const std::size_t out_row_bytes = std::size_t{out_header.width} * channels;
    const std::array inputs{in};
    pic::output_file out = filters::open_filter_output(messages, names.output, inputs);
    out.expect_size(pic::pic_header_bytes + std::uint64_t{out_row_bytes} * out_header.height);
    out.write(pic::encode_pic_header(out_header));

    row_source rows(program, in_name, in, row_bytes, header.height, stored);
    // False when the window lies wholly left or right of the picture, so that no row is fetched
    // just to be ignored. A window 30 wide at -30 ends at column 0 and misses. The width is cast
    // to signed because an unsigned sum would turn a negative end into a huge positive one.
    const bool meets_columns = header.width > 0 && window.left < header.width &&
                               window.left + static_cast<std::int64_t>(window.width) > 0;
    for (std::uint32_t j = 0; j < out_header.height; ++j) {
        // With a top of -2, output rows 0 and 1 are fill and row 2 is picture row 0.
        const std::int64_t y = window.top + j;
        const std::span<const std::uint8_t> row = meets_columns && y >= 0 && y < header.height
                                                      ? rows.row(static_cast<std::uint32_t>(y))
                                                      : std::span<const std::uint8_t>{};
        // Pixels are cut whole at the out picture's write boundaries.
        out.produce(out_row_bytes, channels, [&](std::uint64_t done, std::span<std::uint8_t> room) {
            // A row may be made in several pieces. The bytes already done, divided by the pixel
            // size, move the left edge along: after 300 bytes of a colour row the next piece
            // starts at column left + 100.
            window_pixels(row, window.left + static_cast<std::int64_t>(done / channels), options.fill, room);
            return room.size();
        });
    }
    // Must come before the input is closed, as it may still read the rest of it.
    rows.finish();

    pic::close_input(in);
    out.finish();
    return 0;
}

}  // namespace companions
