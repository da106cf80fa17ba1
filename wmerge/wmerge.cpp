#include "wmerge/wmerge.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "pic/checked_io.h"
#include "combine/combining.h"
#include "pic/pic_header.h"
#include "wmerge/blend_kernel.h"
#include "wmerge/weight.h"

namespace {

constexpr const char* program = "wmerge";

std::uint16_t checked_weight(const char* text, const char* bad, const char* invalid)
{
    const auto weight = wmerge::read_weight(text);
    if (!weight) pic::fail(program, bad);
    if (*weight < wmerge::min_weight || *weight > wmerge::max_weight) pic::fail(program, invalid);
    return static_cast<std::uint16_t>(*weight);
}

}  // namespace

int run_wmerge(int argc, char** argv)
{
    alignas(64) static std::array<std::uint8_t, pic::row_block_bytes> rows1;
    alignas(64) static std::array<std::uint8_t, pic::row_block_bytes> rows2;
    alignas(64) static std::array<std::uint8_t, pic::out_buffer_bytes> out_buffer;

    if (argc != 6) {
        std::fprintf(stderr, "usage: %s {picture1} {picture2} {weight1} {weight2} {picture}\n", program);
        pic::fail(program, "bad number of arguments");
    }

    const pic::named_input picture1{pic::open_input_picture(program, argv[1], "unable to open picture 1"),
                                    "picture 1"};
    const pic::named_input picture2{pic::open_input_picture(program, argv[2], "unable to open picture 2"),
                                    "picture 2"};
    const std::array inputs{picture1, picture2};

    const std::uint16_t weight1 = checked_weight(argv[3], "bad weight 1", "invalid weight 1");
    const std::uint16_t weight2 = checked_weight(argv[4], "bad weight 2", "invalid weight 2");

    std::FILE* out = pic::create_out_picture(program, argv[5], inputs);

    if (weight1 + weight2 > wmerge::max_weight_sum) pic::fail(program, "weight sum too big");

    const pic::pic_header header = pic::read_first_header(program, picture1.stream);
    pic::read_matching_header(program, picture2.stream, header, "different width pictures",
                              "different height pictures");

    pic::aligned_output out_writer = pic::start_out_picture(out, out_buffer, header);

    const wmerge::blend_plan plan = wmerge::make_blend_plan(weight1, weight2);
    const std::size_t row_bytes = std::size_t{header.width} * pic::bytes_per_pixel;
    const std::array sources{pic::row_source{picture1, rows1, row_bytes},
                             pic::row_source{picture2, rows2, row_bytes}};
    const std::size_t block_rows = pic::rows_per_block(row_bytes);
    for (std::size_t row = 0; row < header.height; row += block_rows) {
        const auto block =
            pic::read_row_block(sources, std::min<std::size_t>(block_rows, header.height - row));
        // Each byte blends alone, so a block may be cut anywhere.
        pic::produce_rows(program, out_writer, block.rows * row_bytes, 1,
                          [&](std::size_t done, std::span<std::uint8_t> room) {
                              wmerge::blend_row(plan, std::span(rows1).subspan(done, room.size()),
                                                std::span(rows2).subspan(done, room.size()), room);
                          });
        pic::finish_row_block(program, out_writer, block);
    }

    pic::close_pictures(program, inputs, out_writer);
    return 0;
}
