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
#include "filters/copy_stream.h"
#include "filters/filter_frame.h"
#include "pic/checked_io.h"
#include "pic/file_messages.h"
#include "pic/pic_header.h"
#include "pic/process_exit.h"
#include "pic/program_info.h"

namespace companions {

namespace {

constexpr const char* program = "picscale";
// Source rows are read a block of about this many bytes at a time.
constexpr std::size_t block_bytes = std::size_t{1} << 18;

constexpr filters::filter_messages messages = filters::picture_maker_messages(
    program,
    "usage: picscale [--mask] [--filter NAME] [--fit] [--shrink-only] SIZE [in.pic|-] [out.pic|-]\n");
constexpr pic::program_description description{
    program, messages.usage_line,
    "Scales a PIC picture, or with --mask a mask picture, to SIZE: 640x480, 640x\n"
    "or x480 (the other side keeps the aspect ratio), or 50%. NAME is lanczos3 (the\n"
    "default), mitchell, linear, box or nearest. --fit takes the size as a box the\n"
    "picture fits within, keeping its aspect ratio; --shrink-only lets no side grow,\n"
    "and copies a picture that already fits as it is. A missing name or - is\n"
    "standard input or output.\n"};

enum option_index : std::size_t { mask_option, filter_option, fit_option, shrink_only_option };
constexpr std::array<filters::option_form, 4> option_forms{
    {{"--mask", nullptr}, {"--filter", "a filter name"}, {"--fit", nullptr}, {"--shrink-only", nullptr}}};

struct picscale_options {
    bool mask = false;
    filter_kind filter = filter_kind::lanczos3;
    bool fit = false;
    bool shrink_only = false;
    size_request size;
    std::vector<char*> names;
};

filter_kind filter_of(const char* name)
{
    const std::optional<filter_kind> filter = filter_named(name);
    if (!filter) {
        pic::fail(program, (std::string("unknown filter ") + name + " (" + filter_names() + ")").c_str());
    }
    return *filter;
}

picscale_options parse_options(int argc, char** argv)
{
    const filters::command_line line = filters::read_command_line(messages, argc, argv, option_forms);
    picscale_options options;
    options.mask = line.given(mask_option);
    if (line.given(filter_option)) options.filter = filter_of(line.value(filter_option));
    if (line.names.empty()) filters::fail_with_usage(messages, "bad number of arguments");
    const std::optional<size_request> size = parse_size(line.names.front());
    if (!size) {
        pic::fail(program, (std::string("bad size ") + line.names.front() +
                            " (WIDTHxHEIGHT, WIDTHx, xHEIGHT or PERCENT%, sides from 1 to 65535)")
                               .c_str());
    }
    options.size = *size;
    options.fit = line.given(fit_option);
    options.shrink_only = line.given(shrink_only_option);
    if (options.fit && size->percent_numerator != 0) {
        pic::fail(program, (std::string("--fit takes a box (WIDTHxHEIGHT, WIDTHx or xHEIGHT), not ") +
                            line.names.front())
                               .c_str());
    }
    options.names.assign(line.names.begin() + 1, line.names.end());
    return options;
}

}  // namespace

int run_picscale(int argc, char** argv)
{
    pic::start_program();
    pic::answer_help_or_version(argc, argv, description);
    const picscale_options options = parse_options(argc, argv);
    const filters::filter_names names = filters::split_filter_names(messages, options.names);

    std::FILE* in = filters::open_filter_input(messages, names.input);
    const std::string in_name = pic::input_name_of(names.input);
    const pic::pic_header header =
        read_picture_header(program, in_name, in, options.mask ? picture_kind::mask : picture_kind::colour);
    if (header.width == 0 || header.height == 0) {
        pic::fail(program, ("a picture of " + std::to_string(header.width) + " x " +
                            std::to_string(header.height) + " pixels has nothing to scale")
                               .c_str());
    }
    scaled_size size = options.fit ? *fitted_size(options.size, header.width, header.height)
                                   : size_for(options.size, header.width, header.height);
    if (options.shrink_only) size = no_larger(size, header.width, header.height);
    if (!pic::fits_pic(size.width, size.height))
        pic::fail(program, pic::size_above_limit(size.width, size.height).c_str());
    const pic::pic_header out_header{static_cast<std::uint16_t>(size.width),
                                     static_cast<std::uint16_t>(size.height)};
    const int channels = options.mask ? 1 : static_cast<int>(pic::bytes_per_pixel);

    const std::array inputs{in};
    pic::output_file out = filters::open_filter_output(messages, names.output, inputs, 1);
    out.expect_size(pic::pic_header_bytes +
                    std::uint64_t{out_header.width} * out_header.height * static_cast<unsigned>(channels));
    out.write(pic::encode_pic_header(out_header));
    if (options.shrink_only && size.width == header.width && size.height == header.height) {
        filters::copy_stream(program, in, in_name, out,
                             std::uint64_t{header.width} * header.height * static_cast<unsigned>(channels));
        pic::close_input(in);
        out.finish();
        return 0;
    }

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
        if (read.bytes < wanted) fail_picture_short(program, in_name, read);
    }

    pic::close_input(in);
    out.finish();
    return 0;
}

}  // namespace companions
