/*
 * Turns a binary netpbm picture into a PIC one by writing a new header and copying the samples
 * unchanged. The netpbm header is read and checked before the output is opened, so a bad header
 * ends the run earlier than that. The copy goes on from where the header reader left the stream,
 * so nothing may read from it in between.
 */
#include "companions/netpbm/ppm2pic.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "companions/netpbm/netpbm_header.h"
#include "filters/command_line.h"
#include "filters/copy_stream.h"
#include "filters/file_messages.h"
#include "filters/filter_frame.h"
#include "filters/program_start.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"
#include "pic/run.h"

namespace companions {

namespace {

constexpr const char* program = "ppm2pic";
constexpr filters::filter_messages messages =
    filters::picture_maker_messages(program, "usage: ppm2pic [in.ppm|in.pgm|-] [out.pic|-]\n");
constexpr filters::program_description description{
    program, messages.usage_line,
    "Turns a binary PPM (P6) into a PIC picture, or a binary PGM (P5) into a mask\n"
    "picture, maxval 255. A missing name or - is standard input or output.\n"};

}  // namespace

int run_ppm2pic(int argc, char** argv)
{
    filters::start_program(argc, argv);
    filters::answer_help_or_version(argc, argv, description);
    const filters::filter_names names = filters::take_filter_names(messages, argc, argv);

    std::FILE* in =
        filters::open_filter_input(messages, names.input, filters::input_reading::header_by_bytes);
    const companions::netpbm_header header =
        companions::read_netpbm_header(in, filters::input_name_of(names.input));
    // A system read error is reported with its own reason, ahead of any complaint about what the
    // header says.
    if (header.read_error != 0)
        pic::fail(program, filters::read_failure(names.input, header.read_error).c_str());
    if (!header.failure.empty()) pic::fail(program, header.failure.c_str());

    const std::array inputs{in};
    pic::output_file out = filters::open_filter_output(messages, names.output, inputs);
    // The casts keep 16 bits, so both sides must be at most 65535 by this point; 65536 would
    // become 0.
    const pic::pic_header size{static_cast<std::uint16_t>(header.width),
                               static_cast<std::uint16_t>(header.height)};
    // A P6 raster is a PIC pixel area as it stands; a P5 raster a mask's.
    const std::uint64_t raster =
        std::uint64_t{header.width} * header.height * static_cast<unsigned>(header.channels);
    // Header and raster together are exactly what the two steps below write. A P6 picture of 4 x 2
    // pixels has a raster of 4 * 2 * 3 = 24 bytes.
    out.expect_size(pic::pic_header_bytes + raster);
    out.write(pic::encode_pic_header(size));
    filters::copy_stream(program, in, filters::input_name_of(names.input), out, raster);

    pic::close_input(in);
    out.finish();
    return 0;
}

}  // namespace companions
