/*
 * Turns a PPM or PGM file into a PIC file by writing a new header and copying the raster
 * unchanged, after the input's header has been accepted.
 */
#include "companions/ppm2pic.h"

#include <cstdint>
#include <cstdio>

#include "pic/checked_io.h"
#include "pic/pic_header.h"
#include "companions/copy_stream.h"
#include "companions/netpbm_header.h"

namespace {

constexpr const char* program = "ppm2pic";

}  // namespace

int run_ppm2pic(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s {in.ppm|in.pgm} {out.pic}\n", program);
        pic::fail(program, "bad number of arguments");
    }
    std::FILE* in = pic::open_for_reading(argv[1]);
    if (in == nullptr) pic::fail(program, "unable to open input");
    const ppm::netpbm_header header = ppm::read_netpbm_header(in);
    if (!header.failure.empty()) pic::fail(program, header.failure.c_str());

    // Tested before the output is opened, because opening for writing would empty the input if
    // both names meant one file.
    if (pic::is_same_file(argv[2], in)) pic::fail(program, "out picture is the same file as the input");
    std::FILE* out = pic::open_for_writing(argv[2]);
    if (out == nullptr) pic::fail(program, "unable to open out picture");
    pic::write_pic_header(
        out, {static_cast<std::uint16_t>(header.width), static_cast<std::uint16_t>(header.height)});

    // A P6 raster is a PIC pixel area as it stands; a P5 raster a mask's.
    const std::uint64_t raster =
        std::uint64_t{header.width} * header.height * static_cast<unsigned>(header.channels);
    // The length comes from the header, not from the file's end: 640 x 480 with three channels
    // copies 921600 bytes, and a shorter input is reported as truncated.
    ppm::copy_stream(program, in, out, raster, "input is truncated", "unable to write out picture");

    pic::close_input(in);
    // Buffered bytes may reach the file only on closing, so a full disk can first show here.
    if (!pic::close_output(out)) pic::fail(program, "unable to write out picture");
    return 0;
}
