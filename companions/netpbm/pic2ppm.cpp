/*
 * Turns a PIC picture into a binary netpbm file by changing the header and copying the pixel bytes
 * as they are. The options decide between colour and mask, and that one choice sets the kind of
 * header expected, the magic number and the bytes a pixel. The input's header is read before the
 * output is opened, so a picture refused there makes no output.
 */
#include "companions/netpbm/pic2ppm.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "companions/formats/picture_input.h"
#include "filters/command_line.h"
#include "filters/copy_stream.h"
#include "filters/file_messages.h"
#include "filters/filter_frame.h"
#include "filters/program_start.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"

namespace companions {

namespace {

constexpr const char* program = "pic2ppm";
constexpr filters::filter_messages messages =
    filters::picture_reader_messages(program, "usage: pic2ppm [--mask] [in.pic|-] [out.ppm|-]\n");
constexpr filters::program_description description{
    program, messages.usage_line,
    "Turns a PIC picture into a binary PPM (P6), for any reader of netpbm files;\n"
    "with --mask, a mask picture into a binary PGM (P5). A missing name or - is\n"
    "standard input or output.\n"};
// The place in this list is the index given() takes: --mask is 0.
constexpr std::array<filters::option_form, 1> options{{{"--mask", nullptr}}};

}  // namespace

int run_pic2ppm(int argc, char** argv)
{
    filters::start_program(argc, argv);
    filters::answer_help_or_version(argc, argv, description);
    const filters::command_line line = filters::read_command_line(messages, argc, argv, options);
    // A mask picture only when --mask says so, never by its size: a truncated
    // colour picture can have a mask picture's size.
    const bool mask = line.given(0);
    const filters::filter_names names = filters::split_filter_names(messages, line.names);

    std::FILE* in = filters::open_filter_input(messages, names.input);
    const std::string in_name = filters::input_name_of(names.input);
    const pic::pic_header header = companions::read_picture_header(
        program, in_name, in, mask ? companions::picture_kind::mask : companions::picture_kind::colour);

    const std::array inputs{in};
    pic::output_file out = filters::open_filter_output(messages, names.output, inputs);
    // A colour picture of 640 x 480 gets "P6", "640 480" and "255" on three lines, 15 bytes in
    // all; the raster must start right after the last newline.
    const std::string ppm_header = (mask ? "P5\n" : "P6\n") + std::to_string(header.width) + " " +
                                   std::to_string(header.height) + "\n255\n";
    // Counted in 64 bits, since 65535 x 65535 colour pixels take 12,884,508,675 bytes, more than
    // 32 bits hold.
    const std::uint64_t raster =
        std::uint64_t{header.width} * header.height * (mask ? 1 : pic::bytes_per_pixel);
    out.expect_size(ppm_header.size() + raster);
    out.write({reinterpret_cast<const std::uint8_t*>(ppm_header.data()), ppm_header.size()});
    // The input stands just past its header here, so exactly the raster is copied.
    filters::copy_stream(program, in, in_name, out, raster);

    pic::close_input(in);
    out.finish();
    return 0;
}

}  // namespace companions
