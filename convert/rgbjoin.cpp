#include "convert/rgbjoin.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "convert/dimension.h"
#include "convert/plane_files.h"
#include "convert/plane_join.h"
#include "filters/command_line.h"
#include "filters/filter_frame.h"
#include "pic/checked_io.h"
#include "pic/output_file.h"
#include "pic/pic_header.h"
#include "pic/process_exit.h"
#include "pic/program_info.h"

namespace convert {

namespace {

constexpr const char* program = "rgbjoin";
constexpr filters::filter_messages messages{program, "usage: rgbjoin base width height [out.pic|-]\n",
                                            "out picture is the same file as a plane"};
constexpr pic::program_description description{
    program, messages.usage_line,
    "Joins the plane files base.r8, base.g8 and base.b8, one byte a pixel each and\n"
    "width x height bytes long, into a PIC picture. A missing name or - is\n"
    "standard output.\n"};
// Planes are read this many bytes at a time each: few, large reads.
constexpr std::size_t block_pixels = std::size_t{1} << 17;

std::uint16_t dimension_argument(const char* text, const char* what)
{
    const auto value = convert::read_dimension(text);
    if (!value) {
        pic::fail(
            program,
            (std::string("bad ") + what + " \"" + text + "\": give a whole number from 0 to 65535").c_str());
    }
    return *value;
}

// Named before the frame's own check, which cannot tell which plane it is.
void refuse_a_plane_as_output(const convert::plane_files& files, const char* out_name)
{
    for (const convert::plane_file& plane : files.planes) {
        const bool same = out_name == nullptr ? pic::standard_output_is(plane.stream)
                                              : pic::is_same_file(out_name, plane.stream);
        if (same) pic::fail(program, ("out picture is the same file as " + plane.name).c_str());
    }
}

}  // namespace

int run_rgbjoin(int argc, char** argv)
{
    alignas(64) static std::array<std::array<std::uint8_t, block_pixels>, 3> planes;
    alignas(64) static std::array<std::uint8_t, pic::output_buffer_bytes> out_buffer;

    pic::start_program();
    pic::answer_help_or_version(argc, argv, description);
    const std::vector<char*> arguments = filters::read_command_line(messages, argc, argv, {}).names;
    if (arguments.size() != 3 && arguments.size() != 4) {
        std::fputs(messages.usage_line, stderr);
        pic::fail(program, "bad number of arguments");
    }
    const std::string base = arguments[0];
    const pic::pic_header size{dimension_argument(arguments[1], "width"),
                               dimension_argument(arguments[2], "height")};
    // Without an out name, or with "-", the picture goes to standard output.
    const char* out_name =
        arguments.size() == 4 && std::strcmp(arguments[3], "-") != 0 ? arguments[3] : nullptr;

    convert::plane_files files = convert::open_plane_files(program, base, size);
    refuse_a_plane_as_output(files, out_name);
    const std::array inputs{files.planes[0].stream, files.planes[1].stream, files.planes[2].stream};
    pic::output_file out = filters::open_filter_output(messages, out_name, inputs, out_buffer);
    out.expect_size(pic::pic_header_bytes + files.pixels * pic::bytes_per_pixel);
    out.write(pic::encode_pic_header(size));

    const std::array<std::span<std::uint8_t>, 3> buffers{planes[0], planes[1], planes[2]};
    for (std::uint64_t done = 0; done < files.pixels;) {
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(block_pixels, files.pixels - done));
        const convert::plane_block block = convert::read_plane_block(files, done, buffers, wanted);
        // Pixels are cut whole at the out picture's write boundaries.
        out.produce(block.pixels * pic::bytes_per_pixel, pic::bytes_per_pixel,
                    [&](std::size_t joined_bytes, std::span<std::uint8_t> room) {
                        const std::size_t from = joined_bytes / pic::bytes_per_pixel;
                        const std::size_t count = room.size() / pic::bytes_per_pixel;
                        convert::join_planes(std::span(planes[0]).subspan(from, count),
                                             std::span(planes[1]).subspan(from, count),
                                             std::span(planes[2]).subspan(from, count), room);
                    });
        if (block.short_plane != nullptr) {
            out.drain();
            pic::fail(program, convert::short_plane_failure(files, block).c_str());
        }
        done += block.pixels;
    }
    // A plane found too long still leaves every pixel written, as a short one does.
    out.drain();
    convert::refuse_longer_planes(files);

    convert::close_plane_files(files);
    out.finish();
    return 0;
}

}  // namespace convert
