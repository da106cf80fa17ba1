#include "companions/jpeg2pic.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "companions/jpeg_reader.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"

namespace {

constexpr const char* program = "jpeg2pic";
constexpr std::size_t block_bytes = std::size_t{1} << 18;

bool is_standard(const char* name)
{
    return std::strcmp(name, "-") == 0;
}

void write_out(std::FILE* out, std::span<const std::uint8_t> bytes)
{
    if (!pic::write_fully(out, bytes)) pic::fail(program, "unable to write out picture");
}

}  // namespace

int run_jpeg2pic(int argc, char** argv)
{
    if (argc > 3) {
        std::fprintf(stderr, "usage: %s [in.jpg|-] [out.pic|-]\n", program);
        pic::fail(program, "bad number of arguments");
    }
    const char* in_name = argc < 2 ? "-" : argv[1];
    const char* out_name = argc < 3 ? "-" : argv[2];
    std::FILE* in = is_standard(in_name) ? stdin : pic::open_for_reading(in_name);
    if (in == nullptr) pic::fail(program, "unable to open input");

    jpeg_codec::jpeg_reader reader(in);
    if (!reader.start()) pic::fail(program, reader.failure().c_str());
    if (!is_standard(out_name) && pic::is_same_file(out_name, in))
        pic::fail(program, "out picture is the same file as the input");
    std::FILE* out = is_standard(out_name) ? stdout : pic::open_for_writing(out_name);
    if (out == nullptr) pic::fail(program, "unable to open out picture");
    const pic::pic_header header{static_cast<std::uint16_t>(reader.width()),
                                 static_cast<std::uint16_t>(reader.height())};
    write_out(out, pic::encode_pic_header(header));

    const std::size_t row_bytes = std::size_t{header.width} * pic::bytes_per_pixel;
    const std::size_t rows_at_once = std::max<std::size_t>(1, block_bytes / row_bytes);
    std::vector<std::uint8_t> block(rows_at_once * row_bytes);
    for (std::size_t y = 0; y < header.height; y += rows_at_once) {
        const std::size_t rows = std::min<std::size_t>(rows_at_once, header.height - y);
        const auto part = std::span(block).first(rows * row_bytes);
        if (!reader.read_rows(part, static_cast<std::uint32_t>(rows)))
            pic::fail(program, reader.failure().c_str());
        write_out(out, part);
    }
    if (!reader.finish()) pic::fail(program, reader.failure().c_str());
    if (in != stdin) pic::close_input(in);
    if (!pic::close_output(out)) pic::fail(program, "unable to write out picture");
    return 0;
}
