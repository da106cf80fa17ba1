#include "convert/raw2pic.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "convert/alchemy_raw.h"
#include "pic/aligned_output.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"

namespace {

constexpr const char* program = "raw2pic";
// The pixel area is read this much at a time, straight into the out picture's
// buffer, and leaves from there: the two files share their pixel layout.
constexpr std::size_t block_bytes = std::size_t{1} << 20;

}  // namespace

int run_raw2pic(int argc, char** argv)
{
    alignas(64) static std::array<std::uint8_t, block_bytes + pic::output_page_bytes> out_buffer;

    if (argc > 3) {
        std::fprintf(stderr, "usage: %s [in.raw|-] [out.pic|-]\n", program);
        pic::fail(program, "bad number of arguments");
    }
    const bool from_stdin = argc < 2 || std::strcmp(argv[1], "-") == 0;
    const bool to_stdout = argc < 3 || std::strcmp(argv[2], "-") == 0;
    std::FILE* in = from_stdin ? stdin : pic::open_for_reading(argv[1]);
    if (in == nullptr) pic::fail(program, "unable to open input");
    pic::use_no_stream_buffer(in);

    std::array<std::uint8_t, convert::alchemy_raw_header_bytes> start{};
    const std::size_t got = std::fread(start.data(), 1, start.size(), in);
    const convert::alchemy_raw_reading reading =
        convert::read_alchemy_raw_header(std::span(start).first(got));
    if (!reading.failure.empty()) pic::fail(program, reading.failure.c_str());

    if (!to_stdout && pic::is_same_file(argv[2], in))
        pic::fail(program, "out picture is the same file as the input");
    std::FILE* out = to_stdout ? stdout : pic::open_for_writing(argv[2]);
    if (out == nullptr) pic::fail(program, "unable to open out picture");
    pic::use_no_stream_buffer(out);
    pic::aligned_output writer = pic::start_aligned_output(out, out_buffer, 0);
    const std::uint64_t area =
        std::uint64_t{reading.header.width} * reading.header.height * pic::bytes_per_pixel;
    pic::expect_output_size(writer, pic::pic_header_bytes + area);
    const auto header = pic::encode_pic_header(reading.header);
    std::copy(header.begin(), header.end(), pic::output_room(writer).begin());
    pic::commit_output(writer, header.size());

    for (std::uint64_t done = 0; done < area;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(block_bytes, area - done));
        const std::size_t read = std::fread(pic::output_room(writer).data(), 1, wanted, in);
        if (!pic::commit_output(writer, read)) pic::fail(program, "unable to write out picture");
        if (read < wanted) {
            if (!pic::drain_output(writer)) pic::fail(program, "unable to write out picture");
            pic::fail(program, "input is truncated");
        }
        done += read;
    }

    if (!from_stdin) pic::close_input(in);
    const bool drained = pic::drain_output(writer);
    if (!pic::close_output(out) || !drained) pic::fail(program, "unable to write out picture");
    return 0;
}
