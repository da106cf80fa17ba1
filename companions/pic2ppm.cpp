/*
 * Turns a PIC picture into a binary netpbm one by writing a text header and copying the pixel
 * bytes as they are. Options are taken off the front of the arguments, and what remains must be
 * the file names. The PIC header is read and checked before the output is opened, and the copy
 * then goes on from the first pixel byte.
 */
#include "companions/pic2ppm.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "filters/copy_stream.h"
#include "filters/filter_frame.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"
#include "pic/process_exit.h"
#include "pic/program_info.h"

namespace companions {

namespace {

constexpr const char* program = "pic2ppm";
constexpr const char* truncated = "picture is truncated";
constexpr filters::filter_messages messages =
    filters::picture_reader_messages(program, "usage: pic2ppm [--mask] [in.pic|-] [out.ppm|-]\n");
constexpr pic::program_description description{
    program, messages.usage_line,
    "Turns a PIC picture into a binary PPM (P6), for any reader of netpbm files;\n"
    "with --mask, a mask picture into a binary PGM (P5). A missing name or - is\n"
    "standard input or output.\n"};

}  // namespace

int run_pic2ppm(int argc, char** argv)
{
    pic::start_program();
    pic::answer_help_or_version(argc, argv, description);
    std::span<char* const> arguments = filters::arguments_of(argc, argv);
    // Said, not guessed: a truncated colour picture can have a mask picture's size.
    bool mask = false;
    // Options count only before the first name: the loop stops at the first argument that is not
    // one. Giving --mask twice is the same as giving it once.
    for (; !arguments.empty() && filters::is_option(arguments[0]); arguments = arguments.subspan(1)) {
        if (std::strcmp(arguments[0], "--mask") != 0) filters::fail_unknown_option(messages, arguments[0]);
        mask = true;
    }
    const filters::filter_names names = filters::split_filter_names(messages, arguments);

    std::FILE* in = filters::open_filter_input(messages, names.input);
    const pic::header_read read = pic::read_pic_header(in);
    // A failed read and a header that merely ends early are told apart, and header() is taken only
    // from a complete one.
    if (read.error != 0) pic::fail(program, pic::read_failure(names.input, read.error).c_str());
    if (!read.complete()) pic::fail(program, truncated);
    const pic::pic_header header = read.header();

    const std::array inputs{in};
    pic::output_file out = filters::open_filter_output(messages, names.output, inputs, 1);
    // The size is written as decimal text: a 640 x 480 colour picture gets "P6\n640 480\n255\n",
    // 15 bytes.
    const std::string ppm_header = (mask ? "P5\n" : "P6\n") + std::to_string(header.width) + " " +
                                   std::to_string(header.height) + "\n255\n";
    // The first factor is widened to 64 bits, since 65535 x 65535 x 3 does not fit in 32. For 640
    // x 480 in colour the raster is 921600 bytes, so 921615 are expected in all.
    const std::uint64_t raster =
        std::uint64_t{header.width} * header.height * (mask ? 1 : pic::bytes_per_pixel);
    out.expect_size(ppm_header.size() + raster);
    out.write({reinterpret_cast<const std::uint8_t*>(ppm_header.data()), ppm_header.size()});
    filters::copy_stream(program, in, names.input, out, raster, truncated);

    pic::close_input(in);
    out.finish();
    return 0;
}

}  // namespace companions
