/*
 * Joins three plane files into one PIC picture, with the size taken from the command line. The
 * arguments are checked first, then the planes are opened, and only then the output, which gets
 * its header at once. Each turn of the main loop fills one buffer per plane and interleaves them
 * directly into the output's own room. Planes that end early stop the run inside the loop; surplus
 * bytes are looked for after it, before anything is closed.
 */
#include "convert/rgbjoin.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "convert/dimension.h"
#include "convert/plane_files.h"
#include "convert/plane_join.h"
#include "filters/command_line.h"
#include "filters/filter_frame.h"
#include "filters/program_start.h"
#include "filters/stream_names.h"
#include "pic/output_file.h"
#include "pic/pic_header.h"
#include "pic/run.h"

namespace convert {

namespace {

constexpr const char* program = "rgbjoin";
// The planes are opened by open_plane_files, whose lines name each one; a
// clash names the plane too.
constexpr filters::filter_messages messages{program, "usage: rgbjoin base width height [out.pic|-]\n",
                                            "out picture is the same file as ", nullptr, nullptr};
constexpr filters::program_description description{
    program, messages.usage_line,
    "Joins the plane files base.r8, base.g8 and base.b8, one byte a pixel each and\n"
    "width x height bytes long, into a PIC picture. A missing name or - is\n"
    "standard output.\n"};
// Planes are read this many bytes at a time each: few, large reads.
constexpr std::size_t block_pixels = std::size_t{1} << 17;

// `what` only names the argument in the message. Text that read_dimension refuses, such as "-1",
// "12x" or "65536", ends the run here, so the value returned is always usable.
std::uint16_t dimension_argument(const char* text, const char* what)
{
    const auto value = convert::read_dimension(text);
    if (!value) {
        pic::fail(program, (std::string("bad ") + what + " \"" + text + "\": give a whole number from 0 to " +
                            std::to_string(pic::max_pic_side))
                               .c_str());
    }
    return *value;
}

}  // namespace

int run_rgbjoin(int argc, char** argv)
{
    // Static because three buffers of 131072 bytes, 393216 in all, are a heavy load for a stack.
    // That length is a multiple of 64, so each of the three starts on a 64-byte boundary. Runs in
    // one process share them and must not overlap.
    alignas(64) static std::array<std::array<std::uint8_t, block_pixels>, 3> planes;

    filters::start_program(argc, argv);
    // Any argument may be the base: its plane files are files the run was given.
    for (const char* argument : filters::arguments_of(argc, argv)) {
        for (const char* extension : convert::plane_extensions)
            pic::watch_named_file((std::string(argument) + extension).c_str());
    }
    filters::answer_help_or_version(argc, argv, description);
    const std::vector<char*> arguments = filters::read_command_line(messages, argc, argv, {}).names;
    if (arguments.size() != 3 && arguments.size() != 4)
        pic::fail(program, "bad number of arguments", messages.usage_line);
    const std::string base = arguments[0];
    // A braced list is evaluated from left to right, so a bad width is reported before a bad
    // height.
    const pic::pic_header size{dimension_argument(arguments[1], "width"),
                               dimension_argument(arguments[2], "height")};
    // Without an out name, or with "-", the picture goes to standard output.
    const char* out_name =
        arguments.size() == 4 && !filters::names_standard_stream(arguments[3]) ? arguments[3] : nullptr;

    convert::plane_files files = convert::open_plane_files(program, base, size);
    // The streams and the names below keep one order, so that an index means the same plane in
    // both.
    const std::array inputs{files.planes[0].stream, files.planes[1].stream, files.planes[2].stream};
    const std::array plane_names{files.planes[0].name, files.planes[1].name, files.planes[2].name};
    const std::array<filters::filter_output, 1> output{{{&messages, out_name}}};
    pic::output_file out = std::move(filters::open_filter_outputs(output, inputs, plane_names).front());
    out.expect_size(pic::pic_header_bytes + files.pixels * pic::bytes_per_pixel);
    out.write(pic::encode_pic_header(size));

    const std::array<std::span<std::uint8_t>, 3> buffers{planes[0], planes[1], planes[2]};
    // With a width or height of 0 the loop does not run: the picture is its header alone, and the
    // planes are still checked for surplus bytes below.
    for (std::uint64_t done = 0; done < files.pixels;) {
        // 300000 pixels, for example, are read as 131072, 131072 and 37856.
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(block_pixels, files.pixels - done));
        const convert::plane_block block = convert::read_plane_block(files, done, buffers, wanted);
        // Pixels are cut whole at the out picture's write boundaries.
        out.produce(block.pixels * pic::bytes_per_pixel, pic::bytes_per_pixel,
                    [&](std::uint64_t joined_bytes, std::span<std::uint8_t> room) {
                        // Within one block of pixels: a size.
                        const auto from = static_cast<std::size_t>(joined_bytes / pic::bytes_per_pixel);
                        const std::size_t count = room.size() / pic::bytes_per_pixel;
                        // The room may cover only part of the block, so the same stretch is cut
                        // from each plane: at joined byte 300 it starts with pixel 100.
                        convert::join_planes(std::span(planes[0]).subspan(from, count),
                                             std::span(planes[1]).subspan(from, count),
                                             std::span(planes[2]).subspan(from, count), room);
                        return room.size();
                    });
        // Tested only after the join, so that the pixels all three planes did deliver reach the
        // picture before the run fails.
        if (block.short_plane != nullptr) {
            pic::fail_keeping_written(program, convert::short_plane_failure(files, block).c_str());
        }
        done += block.pixels;
    }
    // Has to come while the streams are still open, and before out.finish(), so that a plane that
    // is too long ends the run as a failure.
    convert::refuse_longer_planes(files);

    convert::close_plane_files(files);
    out.finish();
    return 0;
}

}  // namespace convert
