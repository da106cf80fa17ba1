#include "convert/rgbjoin.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "convert/dimension.h"
#include "convert/plane_files.h"
#include "convert/plane_join.h"
#include "pic/aligned_output.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"

namespace {

constexpr const char* program = "rgbjoin";
// Planes are read this many bytes at a time each: few, large reads.
constexpr std::size_t block_pixels = std::size_t{1} << 17;
constexpr std::size_t out_buffer_bytes = pic::output_page_bytes + pic::output_slack_bytes;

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

}  // namespace

int run_rgbjoin(int argc, char** argv)
{
    alignas(64) static std::array<std::array<std::uint8_t, block_pixels>, 3> planes;
    alignas(64) static std::array<std::uint8_t, out_buffer_bytes> out_buffer;

    if (argc != 5) {
        std::fprintf(stderr, "usage: %s {base} {width} {height} {out.pic|-}\n", program);
        pic::fail(program, "bad number of arguments");
    }
    const std::string base = argv[1];
    const pic::pic_header size{dimension_argument(argv[2], "width"), dimension_argument(argv[3], "height")};

    convert::plane_files files = convert::open_plane_files(program, base, size);

    // Creating the out picture truncates it: one that is a plane is refused first.
    const bool to_stdout = std::strcmp(argv[4], "-") == 0;
    for (const convert::plane_file& plane : files.planes) {
        if (!to_stdout && pic::is_same_file(argv[4], plane.stream)) {
            pic::fail(program, ("out picture is the same file as " + plane.name).c_str());
        }
    }
    std::FILE* out = to_stdout ? stdout : pic::open_for_writing(argv[4]);
    if (out == nullptr) pic::fail(program, "unable to open out picture");
    pic::use_no_stream_buffer(out);
    pic::aligned_output writer = pic::start_aligned_output(out, out_buffer, 0);
    pic::expect_output_size(writer, pic::pic_header_bytes + files.pixels * pic::bytes_per_pixel);
    const auto header = pic::encode_pic_header(size);
    std::copy(header.begin(), header.end(), pic::output_room(writer).begin());
    pic::commit_output(writer, header.size());

    const std::array<std::span<std::uint8_t>, 3> buffers{planes[0], planes[1], planes[2]};
    for (std::uint64_t done = 0; done < files.pixels;) {
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(block_pixels, files.pixels - done));
        const convert::plane_block block = convert::read_plane_block(files, done, buffers, wanted);
        // Pixels are cut whole at the out picture's write boundaries.
        for (std::size_t joined = 0; joined < block.pixels;) {
            const std::size_t part = pic::bytes_to_boundary(writer, 3 * (block.pixels - joined), 3) / 3;
            convert::join_planes(
                std::span(planes[0]).subspan(joined, part), std::span(planes[1]).subspan(joined, part),
                std::span(planes[2]).subspan(joined, part), pic::output_room(writer).first(3 * part));
            if (!pic::commit_output(writer, 3 * part)) pic::fail(program, "unable to write out picture");
            joined += part;
        }
        if (block.short_plane != nullptr) {
            if (!pic::drain_output(writer)) pic::fail(program, "unable to write out picture");
            pic::fail(program,
                      convert::plane_size_failure(files, *block.short_plane, block.short_plane_held).c_str());
        }
        done += block.pixels;
    }
    convert::refuse_longer_planes(files);

    convert::close_plane_files(files);
    const bool drained = pic::drain_output(writer);
    if (!pic::close_output(out) || !drained) pic::fail(program, "unable to write out picture");
    return 0;
}
