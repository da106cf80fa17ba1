#include "companions/pic2png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "companions/png_writer.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"

namespace {

constexpr const char* program = "pic2png";
constexpr std::size_t block_bytes = std::size_t{1} << 18;

// Chosen by measurement on photographs (see bench/): PNG's up filter with
// zlib's run-length matching compresses a photo about as well as the default
// search at a fraction of its time.
constexpr png_codec::png_compression default_compression{6, Z_DEFAULT_STRATEGY, PNG_ALL_FILTERS};
constexpr png_codec::png_compression fast_compression{1, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE};

struct pic2png_options {
    bool mask = false;
    bool fast = false;
    std::vector<const char*> names;
};

pic2png_options parse_options(int argc, char** argv)
{
    pic2png_options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mask") == 0) {
            options.mask = true;
        } else if (std::strcmp(argv[i], "--fast") == 0) {
            options.fast = true;
        } else {
            options.names.push_back(argv[i]);
        }
    }
    if (options.names.size() > 2) {
        std::fprintf(stderr, "usage: %s [--mask] [--fast] [in.pic|-] [out.png|-]\n", program);
        pic::fail(program, "bad number of arguments");
    }
    return options;
}

bool is_standard(const char* name)
{
    return std::strcmp(name, "-") == 0;
}

void write_out(std::FILE* out, std::span<const std::uint8_t> bytes)
{
    if (!pic::write_fully(out, bytes)) pic::fail(program, "unable to write out file");
}

}  // namespace

int run_pic2png(int argc, char** argv)
{
    const pic2png_options options = parse_options(argc, argv);
    const char* in_name = options.names.empty() ? "-" : options.names[0];
    const char* out_name = options.names.size() < 2 ? "-" : options.names[1];
    std::FILE* in = is_standard(in_name) ? stdin : pic::open_for_reading(in_name);
    if (in == nullptr) pic::fail(program, "unable to open picture");
    const pic::pic_header header = pic::read_pic_header(in);
    if (std::feof(in) || std::ferror(in)) pic::fail(program, "picture is truncated");
    if (header.width == 0 || header.height == 0) {
        pic::fail(program, ("a PNG file cannot hold a picture of " + std::to_string(header.width) + " x " +
                            std::to_string(header.height) + " pixels")
                               .c_str());
    }

    if (!is_standard(out_name) && pic::is_same_file(out_name, in))
        pic::fail(program, "out file is the same file as the picture");
    std::FILE* out = is_standard(out_name) ? stdout : pic::open_for_writing(out_name);
    if (out == nullptr) pic::fail(program, "unable to open out file");

    png_codec::png_writer writer;
    if (!writer.start(header.width, header.height, options.mask,
                      options.fast ? fast_compression : default_compression))
        pic::fail(program, writer.failure().c_str());
    const std::size_t row_bytes = std::size_t{header.width} * (options.mask ? 1 : pic::bytes_per_pixel);
    const std::size_t rows_at_once = std::max<std::size_t>(1, block_bytes / row_bytes);
    std::vector<std::uint8_t> block(rows_at_once * row_bytes);
    for (std::size_t y = 0; y < header.height; y += rows_at_once) {
        const std::size_t rows = std::min<std::size_t>(rows_at_once, header.height - y);
        const std::size_t wanted = rows * row_bytes;
        const std::size_t got = std::fread(block.data(), 1, wanted, in);
        const std::size_t whole_rows = got / row_bytes;
        if (!writer.write_rows(std::span(block).first(whole_rows * row_bytes),
                               static_cast<std::uint32_t>(whole_rows)))
            pic::fail(program, writer.failure().c_str());
        write_out(out, writer.pending());
        writer.clear_pending();
        if (got < wanted) pic::fail(program, "picture is truncated");
    }
    if (!writer.finish()) pic::fail(program, writer.failure().c_str());
    write_out(out, writer.pending());
    if (in != stdin) pic::close_input(in);
    if (!pic::close_output(out)) pic::fail(program, "unable to write out file");
    return 0;
}
