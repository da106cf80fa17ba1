#include "companions/picscale/picscale.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "companions/formats/picture_input.h"
#include "companions/picscale/picture_scaler.h"
#include "companions/picscale/scale_size.h"
#include "filters/command_line.h"
#include "filters/file_messages.h"
#include "filters/filter_frame.h"
#include "filters/program_start.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"
#include "pic/run.h"

namespace companions {

namespace {

constexpr const char* program = "picscale";
// Source rows are read a block of about this many bytes at a time.
constexpr std::size_t block_bytes = std::size_t{1} << 18;

constexpr filters::filter_messages messages = filters::picture_maker_messages(
    program, "usage: picscale [--mask] [--filter NAME] SIZE [in.pic|-] [out.pic|-]\n");

// The filters listed as named_filters holds them, the default first; the
// line breaks are placed for these names.
std::string help_text()
{
    std::string names = std::string(named_filters.front().name) + " (the\ndefault)";
    for (std::size_t i = 1; i < named_filters.size(); ++i)
        names += (i + 1 == named_filters.size() ? " or " : ", ") + std::string(named_filters[i].name);
    return "Scales a PIC picture, or with --mask a mask picture, to SIZE: 640x480, 640x\n"
           "or x480 (the other side keeps the aspect ratio), or 50%. NAME is " +
           names + ". A missing name or - is standard\ninput or output.\n";
}

enum option_index : std::size_t { mask_option, filter_option };
constexpr std::array<filters::option_form, 2> option_forms{
    {{"--mask", nullptr}, {"--filter", "a filter name"}}};

struct picscale_options {
    bool mask = false;
    filter_kind filter = named_filters.front().kind;
    size_request size;
    std::vector<char*> names;
};

filter_kind filter_of(const char* name)
{
    const std::optional<filter_kind> filter = filter_named(name);
    if (!filter) {
        pic::fail(program, ("unknown filter " + std::string(name) + " (" + filter_names() + ")").c_str());
    }
    return *filter;
}

picscale_options parse_options(int argc, char** argv)
{
    const filters::command_line line = filters::read_command_line(messages, argc, argv, option_forms);
    picscale_options options;
    options.mask = line.given(mask_option);
    if (line.given(filter_option)) options.filter = filter_of(line.value(filter_option));
    if (line.names.empty()) pic::fail(program, "bad number of arguments", messages.usage_line);
    const std::optional<size_request> size = parse_size(line.names.front());
    if (!size) {
        pic::fail(program, (std::string("bad size ") + line.names.front() +
                            " (WIDTHxHEIGHT, WIDTHx, xHEIGHT or PERCENT%, sides from 1 to 65535)")
                               .c_str());
    }
    options.size = *size;
    options.names.assign(line.names.begin() + 1, line.names.end());
    return options;
}

}  // namespace

int run_picscale(int argc, char** argv)
{
    filters::start_program();
    const std::string help = help_text();
    filters::answer_help_or_version(argc, argv, {program, messages.usage_line, help.c_str()});
    const picscale_options options = parse_options(argc, argv);
    const filters::filter_names names = filters::split_filter_names(messages, options.names);

    std::FILE* in = filters::open_filter_input(messages, names.input);
    const std::string in_name = filters::input_name_of(names.input);
    const pic::pic_header header =
        read_picture_header(program, in_name, in, options.mask ? picture_kind::mask : picture_kind::colour);
    if (header.width == 0 || header.height == 0) {
        pic::fail(program, ("a picture of " + std::to_string(header.width) + " x " +
                            std::to_string(header.height) + " pixels has nothing to scale")
                               .c_str());
    }
    const scaled_size size = size_for(options.size, header.width, header.height);
    if (!pic::fits_pic(size.width, size.height))
        pic::fail(program, filters::size_above_limit(size.width, size.height).c_str());
    const pic::pic_header out_header{static_cast<std::uint16_t>(size.width),
                                     static_cast<std::uint16_t>(size.height)};
    const int channels = options.mask ? 1 : static_cast<int>(pic::bytes_per_pixel);

    const std::array inputs{in};
    pic::output_file out = filters::open_filter_output(messages, names.output, inputs);
    out.expect_size(pic::pic_header_bytes +
                    std::uint64_t{out_header.width} * out_header.height * static_cast<unsigned>(channels));
    out.write(pic::encode_pic_header(out_header));

    picture_scaler scaler(options.filter, {header.width, header.height},
                          {out_header.width, out_header.height}, channels);
    const picture_scaler::row_sink to_out = [&out](std::span<const std::uint8_t> row) { out.write(row); };
    const std::size_t row_bytes = std::size_t{header.width} * static_cast<unsigned>(channels);
    const std::size_t block_rows = std::max<std::size_t>(1, block_bytes / row_bytes);
    std::vector<std::uint8_t> block(block_rows * row_bytes);
    for (std::size_t y = 0; y < header.height; y += block_rows) {
        const std::size_t wanted = std::min<std::size_t>(block_rows, header.height - y) * row_bytes;
        const pic::read_result read = pic::read_bytes(in, std::span(block).first(wanted));
        // The output rows that the whole source rows complete still go out.
        for (std::size_t row = 0; row < read.bytes / row_bytes; ++row)
            scaler.take_row(std::span(block).subspan(row * row_bytes, row_bytes), to_out);
        if (read.bytes < wanted)
            pic::fail_keeping_written(program, filters::short_input(in_name, read.error).c_str());
    }

    pic::close_input(in);
    out.finish();
    return 0;
}

}  // namespace companions
