/*
 * Decodes a JPEG file into a PIC picture without a row buffer of its own. The reader's start()
 * gives the size, from which the PIC header is written; then read_rows fills the output's own room
 * piece by piece, and commit makes each piece part of the file. A failure before the output is
 * opened leaves none behind, while a later one keeps the rows already decoded.
 */
#include "companions/jpeg2pic.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "companions/jpeg_reader.h"
#include "filters/command_line.h"
#include "filters/filter_frame.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"
#include "pic/process_exit.h"
#include "pic/program_info.h"

namespace companions {

namespace {

constexpr const char* program = "jpeg2pic";
// JPEG files are at most 65500 pixels wide, within a PIC picture's 65535.
constexpr std::size_t largest_row_bytes = std::size_t{pic::max_dimension} * pic::bytes_per_pixel;

constexpr filters::filter_messages messages =
    filters::picture_maker_messages(program, "usage: jpeg2pic [in.jpg|-] [out.pic|-]\n");
constexpr pic::program_description description{
    program, messages.usage_line,
    "Turns a baseline or progressive JPEG file, colour or gray, into a PIC picture,\n"
    "decoded with the library's default settings; the EXIF orientation is not\n"
    "applied. A missing name or - is standard input or output.\n"};

}  // namespace

int run_jpeg2pic(int argc, char** argv)
{
    pic::start_program();
    pic::answer_help_or_version(argc, argv, description);
    const filters::filter_names names = filters::take_filter_names(messages, argc, argv);

    std::FILE* in = filters::open_filter_input(messages, names.input);
    jpeg_codec::jpeg_reader reader(in, names.input);
    if (!reader.start()) pic::fail(program, reader.failure().c_str());

    const std::array inputs{in};
    pic::output_file out = filters::open_filter_output(messages, names.output, inputs, largest_row_bytes);
    const pic::pic_header header{static_cast<std::uint16_t>(reader.width()),
                                 static_cast<std::uint16_t>(reader.height())};
    const std::size_t row_bytes = std::size_t{header.width} * pic::bytes_per_pixel;
    // The product is taken in 64 bits: the largest JPEG sides give over 12 GB of pixels.
    out.expect_size(pic::pic_header_bytes + std::uint64_t{row_bytes} * header.height);
    out.write(pic::encode_pic_header(header));
    // Rows are decoded straight into the output, a piece up to a write boundary at a time.
    for (std::uint32_t y = 0; y < header.height;) {
        // The loop needs a whole number of rows here, and at least one, or y would not advance to
        // the end. With rows of 18000 bytes, a part of 180000 is 10 rows.
        const std::size_t part = out.to_boundary(row_bytes * (header.height - y), row_bytes);
        const auto rows = static_cast<std::uint32_t>(part / row_bytes);
        if (!reader.read_rows(out.room().first(part), rows)) {
            // Only the rows delivered whole are committed; the rest of the room may hold nothing
            // decoded. If the third of 10 rows fails, 2 rows are kept.
            out.commit(reader.rows_read() * row_bytes);
            pic::fail_keeping_written(program, reader.failure().c_str());
        }
        out.commit(part);
        y += rows;
    }
    // Damage after the last row still fails the run, though the picture's rows are all written by
    // then.
    if (!reader.finish()) pic::fail_keeping_written(program, reader.failure().c_str());
    pic::close_input(in);
    out.finish();
    return 0;
}

}  // namespace companions
