#include "companions/pic2ppm.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "pic/checked_io.h"
#include "pic/pic_header.h"
#include "companions/copy_stream.h"

namespace {

constexpr const char* program = "pic2ppm";

}  // namespace

int run_pic2ppm(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s {in.pic} {out.ppm|-}\n", program);
        pic::fail(program, "bad number of arguments");
    }
    std::FILE* in = pic::open_for_reading(argv[1]);
    if (in == nullptr) pic::fail(program, "unable to open picture");
    const pic::pic_header header = pic::read_pic_header(in);
    // The lenient reader marks a missing byte instead of failing; the stream tells.
    if (std::feof(in) || std::ferror(in)) pic::fail(program, "picture is truncated");

    // "-" sends the picture down a pipe, to netpbm or any other reader of PPM.
    const bool to_stdout = std::strcmp(argv[2], "-") == 0;
    if (!to_stdout && pic::is_same_file(argv[2], in))
        pic::fail(program, "out file is the same file as the picture");
    std::FILE* out = to_stdout ? stdout : pic::open_for_writing(argv[2]);
    if (out == nullptr) pic::fail(program, "unable to open out file");
    std::fprintf(out, "P6\n%u %u\n255\n", unsigned{header.width}, unsigned{header.height});

    const std::uint64_t raster = std::uint64_t{header.width} * header.height * pic::bytes_per_pixel;
    ppm::copy_stream(program, in, out, raster, "picture is truncated", "unable to write out file");

    pic::close_input(in);
    if (!pic::close_output(out)) pic::fail(program, "unable to write out file");
    return 0;
}
