#include "maskcomp/maskcomp.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "combine/combining.h"
#include "filters/program_start.h"
#include "maskcomp/composite_kernel.h"
#include "pic/output_file.h"
#include "pic/pic_header.h"
#include "pic/run.h"

namespace maskcomp {

namespace {

constexpr const char* program = "maskcomp";
constexpr const char* usage_line = "usage: maskcomp {picture} {background} {mask} {picture}\n";
constexpr filters::program_description description{
    program, usage_line,
    "Lays a PIC picture over a background of the same size, at most 2048 x 2048,\n"
    "under a mask picture of one byte a pixel: 0 shows the picture, 255 the\n"
    "background, and values between mix the two. The last name is the out picture.\n"};

}  // namespace

int run_maskcomp(int argc, char** argv)
{
    alignas(64) static std::array<std::uint8_t, combine::row_block_bytes> picture_rows;
    alignas(64) static std::array<std::uint8_t, combine::row_block_bytes> background_rows;
    alignas(64) static std::array<std::uint8_t, combine::row_block_bytes / pic::bytes_per_pixel> mask_rows;

    filters::start_program();
    // --help or --version as the only argument is answered before the count is checked.
    filters::answer_help_or_version(argc, argv, description);
    if (argc != 5) pic::fail(program, "bad number of arguments", usage_line);

    const combine::named_input picture{
        combine::open_input_picture(program, argv[1], "unable to open picture 1"), "picture 1"};
    const combine::named_input background{
        combine::open_input_picture(program, argv[2], "unable to open picture 2"), "picture 2"};
    const combine::named_input mask{
        combine::open_input_picture(program, argv[3], "unable to open mask picture"), "mask picture"};
    const std::array inputs{picture, background, mask};

    const pic::pic_header header = combine::read_first_header(program, picture.stream);
    combine::read_matching_header(program, background.stream, header, "different width pictures",
                                  "different height pictures");
    combine::read_matching_header(program, mask.stream, header, "different width pictures and mask",
                                  "different height pictures and mask");

    pic::output_file out = combine::create_out_picture(program, argv[4], inputs);
    combine::start_out_picture(out, header);

    const std::size_t row_bytes = std::size_t{header.width} * pic::bytes_per_pixel;
    const std::array sources{combine::row_source{picture, picture_rows, row_bytes},
                             combine::row_source{background, background_rows, row_bytes},
                             combine::row_source{mask, mask_rows, header.width}};
    const std::size_t block_rows = combine::rows_per_block(row_bytes);
    for (std::size_t row = 0; row < header.height; row += block_rows) {
        const auto block =
            combine::read_row_block(sources, std::min<std::size_t>(block_rows, header.height - row));
        // Pixels composite alone, so a block may be cut between any two.
        out.produce(block.rows * row_bytes, pic::bytes_per_pixel,
                    [&](std::size_t done, std::span<std::uint8_t> room) {
                        const std::size_t pixel = done / pic::bytes_per_pixel;
                        maskcomp::composite_row(
                            std::span(picture_rows).subspan(done, room.size()),
                            std::span(background_rows).subspan(done, room.size()),
                            std::span(mask_rows).subspan(pixel, room.size() / pic::bytes_per_pixel), room);
                        return room.size();
                    });
        combine::finish_row_block(program, block);
    }

    combine::close_pictures(inputs, out);
    return 0;
}

}  // namespace maskcomp
