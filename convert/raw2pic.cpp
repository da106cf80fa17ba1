/*
 * Turns an Alchemy RAW stream into a PIC picture by exchanging the header and copying the pixel
 * bytes unchanged. The run is one straight line: read and judge the RAW header, open the output,
 * write the PIC header, copy the area, finish. The input stream is left just past its header,
 * which is where copy_stream has to start.
 */
#include "convert/raw2pic.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "convert/alchemy_raw.h"
#include "filters/command_line.h"
#include "filters/copy_stream.h"
#include "filters/file_messages.h"
#include "filters/filter_frame.h"
#include "filters/program_start.h"
#include "pic/checked_io.h"
#include "pic/output_file.h"
#include "pic/pic_header.h"
#include "pic/run.h"

namespace convert {

namespace {

constexpr const char* program = "raw2pic";
constexpr filters::filter_messages messages =
    filters::picture_maker_messages(program, "usage: raw2pic [in.raw|-] [out.pic|-]\n");
constexpr filters::program_description description{
    program, messages.usage_line,
    "Turns an Alchemy RAW file as rawconv writes it (version 4, no palette) back\n"
    "into a PIC picture. A missing name or - is standard input or output.\n"};

}  // namespace

int run_raw2pic(int argc, char** argv)
{
    filters::start_program(argc, argv);
    filters::answer_help_or_version(argc, argv, description);
    const filters::filter_names names = filters::take_filter_names(messages, argc, argv);

    std::FILE* in = filters::open_filter_input(messages, names.input);
    // In one call: the stream is unbuffered.
    std::array<std::uint8_t, convert::alchemy_raw_header_bytes> start{};
    const pic::read_result read = pic::read_bytes(in, start);
    if (read.error != 0) pic::fail(program, filters::read_failure(names.input, read.error).c_str());
    // A short read is no error yet: the header reader gets just the bytes that arrived and decides
    // whether they are enough.
    const convert::alchemy_raw_reading reading =
        convert::read_alchemy_raw_header(std::span(start).first(read.bytes));
    const std::string in_name = filters::input_name_of(names.input);
    // The flagged kinds go first. They carry their reason in the same failure text, so the plain
    // test below would otherwise report them in the wrong words.
    if (reading.truncated) pic::fail(program, (filters::truncated(in_name) + ": " + reading.failure).c_str());
    if (reading.not_supported) pic::fail(program, filters::not_supported(in_name, reading.failure).c_str());
    if (!reading.failure.empty()) pic::fail(program, (in_name + " is " + reading.failure).c_str());

    const std::array inputs{in};
    // Opened only once the header is accepted, so an input refused above does not get as far as an
    // output.
    pic::output_file out = filters::open_filter_output(messages, names.output, inputs);
    // The RAW pixel area is a PIC pixel area as it stands.
    const std::uint64_t area =
        std::uint64_t{reading.header.width} * reading.header.height * pic::bytes_per_pixel;
    out.expect_size(pic::pic_header_bytes + area);
    out.write(pic::encode_pic_header(reading.header));
    // Bounded by area, the byte count the header's sides call for, not by the end of the input.
    filters::copy_stream(program, in, in_name, out, area);

    pic::close_input(in);
    out.finish();
    return 0;
}

}  // namespace convert
