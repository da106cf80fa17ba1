#include "maskcomp/maskcomp.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "maskcomp/composite_kernel.h"
#include "pic/checked_io.h"
#include "combine/combining.h"
#include "pic/pic_header.h"

namespace {

constexpr const char* program = "maskcomp";

}  // namespace

int run_maskcomp(int argc, char** argv)
{
    alignas(64) static std::array<std::uint8_t, pic::row_block_bytes> picture_rows;
    alignas(64) static std::array<std::uint8_t, pic::row_block_bytes> background_rows;
    alignas(64) static std::array<std::uint8_t, pic::row_block_bytes / pic::bytes_per_pixel> mask_rows;
    alignas(64) static std::array<std::uint8_t, pic::out_buffer_bytes> out_buffer;

    if (argc != 5) {
        std::fprintf(stderr, "usage: %s {picture} {background} {mask} {picture}\n", program);
        pic::fail(program, "bad number of arguments");
    }

    const pic::named_input picture{pic::open_input_picture(program, argv[1], "unable to open picture 1"),
                                   "picture 1"};
    const pic::named_input background{pic::open_input_picture(program, argv[2], "unable to open picture 2"),
                                      "picture 2"};
    const pic::named_input mask{pic::open_input_picture(program, argv[3], "unable to open mask picture"),
                                "mask picture"};
    const std::array inputs{picture, background, mask};

    const pic::pic_header header = pic::read_first_header(program, picture.stream);
    pic::read_matching_header(program, background.stream, header, "different width pictures",
                              "different height pictures");
    pic::read_matching_header(program, mask.stream, header, "different width pictures and mask",
                              "different height pictures and mask");

    std::FILE* out = pic::create_out_picture(program, argv[4], inputs);
    pic::aligned_output out_writer = pic::start_out_picture(out, out_buffer, header);

    const std::size_t row_bytes = std::size_t{header.width} * pic::bytes_per_pixel;
    const std::array sources{pic::row_source{picture, picture_rows, row_bytes},
                             pic::row_source{background, background_rows, row_bytes},
                             pic::row_source{mask, mask_rows, header.width}};
    const std::size_t block_rows = pic::rows_per_block(row_bytes);
    for (std::size_t row = 0; row < header.height; row += block_rows) {
        const auto block =
            pic::read_row_block(sources, std::min<std::size_t>(block_rows, header.height - row));
        // Pixels composite alone, so a block may be cut between any two.
        pic::produce_rows(program, out_writer, block.rows * row_bytes, pic::bytes_per_pixel,
                          [&](std::size_t done, std::span<std::uint8_t> room) {
                              const std::size_t pixel = done / pic::bytes_per_pixel;
                              maskcomp::composite_row(
                                  std::span(picture_rows).subspan(done, room.size()),
                                  std::span(background_rows).subspan(done, room.size()),
                                  std::span(mask_rows).subspan(pixel, room.size() / pic::bytes_per_pixel),
                                  room);
                          });
        pic::finish_row_block(program, out_writer, block);
    }

    pic::close_pictures(program, inputs, out_writer);
    return 0;
}
