#include "maskcomp/maskcomp.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "maskcomp/composite_kernel.h"
#include "pic/checked_io.h"
#include "pic/combining.h"
#include "pic/pic_header.h"

namespace {

constexpr const char* program = "maskcomp";
constexpr std::size_t stream_buffer_bytes = std::size_t{1} << 17;

}  // namespace

int run_maskcomp(int argc, char** argv)
{
    alignas(64) static std::array<char, stream_buffer_bytes> picture_buffer;
    alignas(64) static std::array<char, stream_buffer_bytes> background_buffer;
    alignas(64) static std::array<char, stream_buffer_bytes> mask_buffer;
    alignas(64) static std::array<char, stream_buffer_bytes> out_buffer;
    alignas(64) static std::array<std::uint8_t, pic::max_row_bytes> picture_row;
    alignas(64) static std::array<std::uint8_t, pic::max_row_bytes> background_row;
    alignas(64) static std::array<std::uint8_t, pic::max_dimension> mask_row;
    alignas(64) static std::array<std::uint8_t, pic::max_row_bytes> out_row;

    if (argc != 5) {
        std::fprintf(stderr, "usage: %s {picture} {background} {mask} {picture}\n", program);
        pic::fail(program, "bad number of arguments");
    }

    const pic::named_input picture{
        pic::open_input_picture(program, argv[1], "unable to open picture 1", picture_buffer),
        "picture 1"};
    const pic::named_input background{
        pic::open_input_picture(program, argv[2], "unable to open picture 2", background_buffer),
        "picture 2"};
    const pic::named_input mask{
        pic::open_input_picture(program, argv[3], "unable to open mask picture", mask_buffer),
        "mask picture"};
    const std::array inputs{picture, background, mask};

    const pic::pic_header header = pic::read_first_header(program, picture.stream);
    pic::read_matching_header(program, background.stream, header, "different width pictures",
                              "different height pictures");
    pic::read_matching_header(program, mask.stream, header, "different width pictures and mask",
                              "different height pictures and mask");

    std::FILE* out = pic::create_out_picture(program, argv[4], inputs, out_buffer);
    pic::write_pic_header(out, header);

    const std::size_t row_bytes = std::size_t{header.width} * pic::bytes_per_pixel;
    const auto top = std::span(picture_row).first(row_bytes);
    const auto back = std::span(background_row).first(row_bytes);
    const auto shares = std::span(mask_row).first(header.width);
    const auto composed = std::span(out_row).first(row_bytes);
    for (unsigned row = 0; row < header.height; ++row) {
        pic::read_row(program, picture, top);
        pic::read_row(program, background, back);
        pic::read_row(program, mask, shares);
        maskcomp::composite_row(top, back, shares, composed);
        pic::write_row(program, out, composed);
    }

    pic::close_pictures(program, inputs, out);
    return 0;
}
