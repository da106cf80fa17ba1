/*
 * Blends two pictures into a third, block by block, with one pair of weights for the whole run.
 * The arguments are checked first, then the headers, and only then are pixels read. Each block of
 * rows is read from both inputs into two shared buffers, blended straight into the room the output
 * offers, and finished before the next block overwrites the buffers. Errors found here go through
 * pic::fail, which the code relies on not to return.
 */
#include "wmerge/wmerge.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "combine/combining.h"
#include "filters/program_start.h"
#include "pic/output_file.h"
#include "pic/pic_header.h"
#include "pic/run.h"
#include "wmerge/blend_kernel.h"
#include "wmerge/weight.h"

namespace wmerge {

namespace {

constexpr const char* program = "wmerge";
constexpr const char* usage_line = "usage: wmerge {picture1} {picture2} {weight1} {weight2} {picture}\n";

std::string help_text()
{
    return "Blends two PIC pictures of the same size, at most " + combine::combined_size_limit() +
           ", into the out\n"
           "picture: every channel is (p1 * weight1 + p2 * weight2) / (weight1 + weight2),\n"
           "rounded down. Weights are whole numbers from 1 to 255 that sum to at most 256.\n";
}

// Tells two failures apart: text without a number ends with the bad message, a number outside 1 to
// 255 with the invalid one. So "x" is bad, while "0" and "300" are invalid. The range check also
// makes the narrowing cast lossless.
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
    // Being static, the buffers are shared by all calls of run_wmerge, so two calls must not
    // overlap in time.
    alignas(64) static std::array<std::uint8_t, combine::row_block_bytes> rows1;
    alignas(64) static std::array<std::uint8_t, combine::row_block_bytes> rows2;

    filters::start_program(argc, argv);
    const std::string help = help_text();
    // --help or --version as the one argument is answered before the count
    // of arguments is checked, which it would fail.
    filters::answer_help_or_version(argc, argv, {program, usage_line, help.c_str()});
    if (argc != 6) pic::fail(program, "bad number of arguments", usage_line);

    const combine::named_input picture1{
        combine::open_input_picture(program, argv[1], "unable to open picture 1"), "picture 1"};
    const combine::named_input picture2{
        combine::open_input_picture(program, argv[2], "unable to open picture 2"), "picture 2"};
    const std::array inputs{picture1, picture2};

    // Both weights are checked before the out picture is created, so a bad weight does not leave
    // an empty one behind.
    const std::uint16_t weight1 = checked_weight(argv[3], "bad weight 1", "invalid weight 1");
    const std::uint16_t weight2 = checked_weight(argv[4], "bad weight 2", "invalid weight 2");

    // The out picture is created before the weight sum and the headers are
    // checked: a run that fails there leaves it behind empty, as users and
    // their scripts know the program.
    pic::output_file out = combine::create_out_picture(program, argv[5], inputs);

    // Each weight may pass alone and the pair still fail: 200 and 56 sum to 256 and are accepted,
    // 200 and 57 are not.
    if (weight1 + weight2 > wmerge::max_weight_sum) pic::fail(program, "weight sum too big");

    const pic::pic_header header = combine::read_first_header(program, picture1.stream);
    combine::read_matching_header(program, picture2.stream, header, "different width pictures",
                                  "different height pictures");

    combine::start_out_picture(out, header);

    // By the formula in the help text, weights 1 and 3 turn bytes 100 and 201 into 703 / 4,
    // rounded down to 175.
    const wmerge::blend_plan plan = wmerge::make_blend_plan(weight1, weight2);
    const std::size_t row_bytes = std::size_t{header.width} * pic::bytes_per_pixel;
    const std::array sources{combine::row_source{picture1, rows1, row_bytes},
                             combine::row_source{picture2, rows2, row_bytes}};
    const std::size_t block_rows = combine::rows_per_block(row_bytes);
    // The last block may be shorter: 250 rows in blocks of 100 are requested as 100, 100 and 50.
    // The step must not be zero, or the loop would not advance.
    for (std::size_t row = 0; row < header.height; row += block_rows) {
        const auto block =
            combine::read_row_block(sources, std::min<std::size_t>(block_rows, header.height - row));
        // Each byte blends alone, so a block may be cut anywhere.
        out.produce(block.rows * row_bytes, 1, [&](std::uint64_t offset, std::span<std::uint8_t> room) {
            // Within one block of rows: a size.
            const auto done = static_cast<std::size_t>(offset);
            // Both sources are cut at the same offset and length, which keeps each byte paired
            // with its counterpart in the other picture.
            wmerge::blend_row(plan, std::span(rows1).subspan(done, room.size()),
                              std::span(rows2).subspan(done, room.size()), room);
            return room.size();
        });
        combine::finish_row_block(program, block);
    }

    combine::close_pictures(inputs, out);
    return 0;
}

}  // namespace wmerge
