#include "wmerge/wmerge.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "pic/checked_io.h"
#include "pic/combining.h"
#include "pic/pic_header.h"
#include "wmerge/blend_kernel.h"
#include "wmerge/weight.h"

namespace {

constexpr const char* program = "wmerge";
constexpr std::size_t stream_buffer_bytes = std::size_t{1} << 17;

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
    alignas(64) static std::array<char, stream_buffer_bytes> picture1_buffer;
    alignas(64) static std::array<char, stream_buffer_bytes> picture2_buffer;
    alignas(64) static std::array<char, stream_buffer_bytes> out_buffer;
    alignas(64) static std::array<std::uint8_t, pic::max_row_bytes> row1;
    alignas(64) static std::array<std::uint8_t, pic::max_row_bytes> row2;
    alignas(64) static std::array<std::uint8_t, pic::max_row_bytes> out_row;

    if (argc != 6) {
        std::fprintf(stderr, "usage: %s {picture1} {picture2} {weight1} {weight2} {picture}\n",
                     program);
        pic::fail(program, "bad number of arguments");
    }

    const pic::named_input picture1{
        pic::open_input_picture(program, argv[1], "unable to open picture 1", picture1_buffer),
        "picture 1"};
    const pic::named_input picture2{
        pic::open_input_picture(program, argv[2], "unable to open picture 2", picture2_buffer),
        "picture 2"};
    const std::array inputs{picture1, picture2};

    const std::uint16_t weight1 = checked_weight(argv[3], "bad weight 1", "invalid weight 1");
    const std::uint16_t weight2 = checked_weight(argv[4], "bad weight 2", "invalid weight 2");

    std::FILE* out = pic::create_out_picture(program, argv[5], inputs, out_buffer);

    if (weight1 + weight2 > wmerge::max_weight_sum) pic::fail(program, "weight sum too big");

    const pic::pic_header header = pic::read_first_header(program, picture1.stream);
    pic::read_matching_header(program, picture2.stream, header, "different width pictures",
                              "different height pictures");

    pic::write_pic_header(out, header);

    const wmerge::blend_plan plan = wmerge::make_blend_plan(weight1, weight2);
    const std::size_t row_bytes = std::size_t{header.width} * pic::bytes_per_pixel;
    const auto in1 = std::span(row1).first(row_bytes);
    const auto in2 = std::span(row2).first(row_bytes);
    const auto blended = std::span(out_row).first(row_bytes);
    for (unsigned row = 0; row < header.height; ++row) {
        pic::read_row(program, picture1, in1);
        pic::read_row(program, picture2, in2);
        wmerge::blend_row(plan, in1, in2, blended);
        pic::write_row(program, out, blended);
    }

    pic::close_pictures(program, inputs, out);
    return 0;
}
