#include "maskcomp/maskcomp.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "combine/combining.h"
#include "filters/program_start.h"
#include "maskcomp/composite_kernel.h"
#include "pic/output_file.h"
#include "pic/pic_header.h"
#include "pic/platform.h"
#include "pic/run.h"

namespace maskcomp {

namespace {

constexpr const char* program = "maskcomp";
constexpr const char* usage_line = "usage: maskcomp {picture} {background} {mask} {picture}\n";

std::string help_text()
{
    return "Lays a PIC picture over a background of the same size, at most " +
           combine::combined_size_limit() +
           ",\n"
           "under a mask picture of one byte a pixel: 0 shows the picture, 255 the\n"
           "background, and values between mix the two. The last name is the out picture.\n";
}

// A colour picture given as the mask would be taken for one, a byte a pixel,
// and make a composite of noise. A stored file tells it by its length: that of
// a colour picture of the header's size, which no mask has. A pipe shows no
// length and is taken as it comes.
bool holds_a_colour_picture(std::FILE* mask, pic::pic_header header)
{
    const std::optional<std::uint64_t> size = pic::platform::regular_file_size(mask);
    const std::uint64_t pixels = std::uint64_t{header.width} * header.height;
    return size && pixels > 0 && *size == pic::pic_header_bytes + pic::bytes_per_pixel * pixels;
}

}  // namespace

int run_maskcomp(int argc, char** argv)
{
    alignas(64) static std::array<std::uint8_t, combine::row_block_bytes> picture_rows;
    alignas(64) static std::array<std::uint8_t, combine::row_block_bytes> background_rows;
    alignas(64) static std::array<std::uint8_t, combine::row_block_bytes / pic::bytes_per_pixel> mask_rows;

    filters::start_program(argc, argv);
    const std::string help = help_text();
    // --help or --version as the one argument is answered before the count
    // of arguments is checked, which it would fail.
    filters::answer_help_or_version(argc, argv, {program, usage_line, help.c_str()});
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
    if (holds_a_colour_picture(mask.stream, header)) pic::fail(program, "mask picture is a colour picture");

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
                    [&](std::uint64_t offset, std::span<std::uint8_t> room) {
                        // Within one block of rows: a size.
                        const auto done = static_cast<std::size_t>(offset);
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
