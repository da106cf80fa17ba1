#include "companions/png2pic.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "companions/png_reader.h"
#include "companions/png_samples.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"

namespace {

constexpr const char* program = "png2pic";
constexpr std::uint32_t largest_size = 65535;
// An interlaced file's rows come in seven passes over the whole image, so it
// is held in memory whole, up to this much.
constexpr std::uint64_t interlaced_bytes_limit = std::uint64_t{256} << 20;
// Rows are decoded a block of about this many bytes at a time.
constexpr std::size_t block_bytes = std::size_t{1} << 18;

struct png2pic_options {
    const char* alpha_mask = nullptr;  // --alpha-mask FILE
    bool as_mask = false;              // --as-mask
    std::vector<const char*> names;
};

png2pic_options parse_options(int argc, char** argv)
{
    png2pic_options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--as-mask") == 0) {
            options.as_mask = true;
        } else if (std::strcmp(argv[i], "--alpha-mask") == 0) {
            if (i + 1 == argc) pic::fail(program, "--alpha-mask needs a file name");
            options.alpha_mask = argv[++i];
        } else {
            options.names.push_back(argv[i]);
        }
    }
    if (options.as_mask && options.alpha_mask != nullptr)
        pic::fail(program, "--as-mask and --alpha-mask do not go together");
    if (options.names.size() > 2) {
        std::fprintf(stderr, "usage: %s [--alpha-mask mask.pic | --as-mask] [in.png|-] [out.pic|-]\n",
                     program);
        pic::fail(program, "bad number of arguments");
    }
    return options;
}

bool is_standard(const char* name)
{
    return std::strcmp(name, "-") == 0;
}

struct picture_out {
    std::FILE* stream;
    const char* failure;
};

picture_out open_out(const char* name, std::FILE* input, const char* same_file, const char* failure)
{
    if (is_standard(name)) return {stdout, failure};
    if (pic::is_same_file(name, input)) pic::fail(program, same_file);
    std::FILE* stream = pic::open_for_writing(name);
    if (stream == nullptr) pic::fail(program, "unable to open out picture");
    return {stream, failure};
}

void write_out(const picture_out& out, std::span<const std::uint8_t> bytes)
{
    if (!pic::write_fully(out.stream, bytes)) pic::fail(program, out.failure);
}

void finish_out(const picture_out& out)
{
    if (!pic::close_output(out.stream)) pic::fail(program, out.failure);
}

// The picture (or mask) bytes of `rows` unpacked rows.
void convert_rows(const png_samples::sample_format& format, std::size_t width, std::size_t rows,
                  std::span<const std::uint8_t> raw, bool as_mask, std::vector<std::uint8_t>& picture,
                  std::vector<std::uint8_t>* mask)
{
    const std::size_t raw_row = png_samples::row_bytes(format, width);
    const std::size_t out_row = as_mask ? width : width * pic::bytes_per_pixel;
    picture.resize(rows * out_row);
    if (mask != nullptr) mask->resize(rows * width);
    for (std::size_t y = 0; y < rows; ++y) {
        const auto row = raw.subspan(y * raw_row, raw_row);
        const auto out = std::span(picture).subspan(y * out_row, out_row);
        if (as_mask) {
            png_samples::gray_to_mask(format, row, out);
        } else {
            png_samples::to_rgb(format, row, out);
        }
        if (mask != nullptr)
            png_samples::alpha_to_mask(format, row, std::span(*mask).subspan(y * width, width));
    }
}

}  // namespace

int run_png2pic(int argc, char** argv)
{
    const png2pic_options options = parse_options(argc, argv);
    const char* in_name = options.names.empty() ? "-" : options.names[0];
    const char* out_name = options.names.size() < 2 ? "-" : options.names[1];
    std::FILE* in = is_standard(in_name) ? stdin : pic::open_for_reading(in_name);
    if (in == nullptr) pic::fail(program, "unable to open input");

    png_codec::png_reader reader(in);
    if (!reader.read_info()) pic::fail(program, reader.failure().c_str());
    const png_codec::png_picture_info& info = reader.info();
    if (info.width > largest_size || info.height > largest_size) {
        const std::string size = std::to_string(info.width) + " x " + std::to_string(info.height);
        pic::fail(program, ("size " + size + " is above 65535").c_str());
    }
    if (options.as_mask && !png_samples::is_gray(info.format.kind))
        pic::fail(program, "--as-mask takes a gray PNG file; this one is in colour");
    const std::size_t raw_row = png_samples::row_bytes(info.format, info.width);
    if (info.interlaced && std::uint64_t{raw_row} * info.height > interlaced_bytes_limit) {
        pic::fail(program, ("interlaced PNG files are taken up to " +
                            std::to_string(interlaced_bytes_limit >> 20) + " MiB of pixels; this one has " +
                            std::to_string((std::uint64_t{raw_row} * info.height) >> 20) + " MiB")
                               .c_str());
    }
    if (!reader.start_rows()) pic::fail(program, reader.failure().c_str());

    const picture_out out =
        open_out(out_name, in, "out picture is the same file as the input", "unable to write out picture");
    std::optional<picture_out> mask;
    if (options.alpha_mask != nullptr)
        mask = open_out(options.alpha_mask, in, "mask picture is the same file as the input",
                        "unable to write mask picture");
    const pic::pic_header header{static_cast<std::uint16_t>(info.width),
                                 static_cast<std::uint16_t>(info.height)};
    write_out(out, pic::encode_pic_header(header));
    if (mask) write_out(*mask, pic::encode_pic_header(header));

    std::vector<std::uint8_t> picture;
    std::vector<std::uint8_t> mask_bytes;
    if (info.interlaced) {
        std::vector<std::uint8_t> image(raw_row * info.height);
        if (!reader.read_interlaced_image(image)) pic::fail(program, reader.failure().c_str());
        const std::size_t rows_at_once =
            std::max<std::size_t>(1, block_bytes / std::max<std::size_t>(raw_row, 1));
        for (std::size_t y = 0; y < info.height; y += rows_at_once) {
            const std::size_t rows = std::min<std::size_t>(rows_at_once, info.height - y);
            convert_rows(info.format, info.width, rows, std::span(image).subspan(y * raw_row, rows * raw_row),
                         options.as_mask, picture, mask ? &mask_bytes : nullptr);
            write_out(out, picture);
            if (mask) write_out(*mask, mask_bytes);
        }
    } else {
        const std::size_t rows_at_once =
            std::max<std::size_t>(1, block_bytes / std::max<std::size_t>(raw_row, 1));
        std::vector<std::uint8_t> raw(rows_at_once * raw_row);
        for (std::size_t y = 0; y < info.height; y += rows_at_once) {
            const std::size_t rows = std::min<std::size_t>(rows_at_once, info.height - y);
            const auto block = std::span(raw).first(rows * raw_row);
            if (!reader.read_rows(block, static_cast<std::uint32_t>(rows)))
                pic::fail(program, reader.failure().c_str());
            convert_rows(info.format, info.width, rows, block, options.as_mask, picture,
                         mask ? &mask_bytes : nullptr);
            write_out(out, picture);
            if (mask) write_out(*mask, mask_bytes);
        }
    }
    if (!reader.read_end()) pic::fail(program, reader.failure().c_str());
    if (in != stdin) pic::close_input(in);
    finish_out(out);
    if (mask) finish_out(*mask);
    return 0;
}
