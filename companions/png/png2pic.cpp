/*
 * Turns a PNG file into a PIC picture, and on request writes its alpha as a second, mask picture.
 * The PNG's header is read and its size and kind checked before the outputs are opened and given
 * their PIC headers. Rows are then decoded straight into the out picture's buffer through a
 * callback, while mask rows wait in the row decoder until the next call. The reader has to be
 * taken in order: info, rows, end. A failure once rows are flowing keeps what was written, and an
 * earlier one does not.
 */
#include "companions/png/png2pic.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "companions/png/png_limits.h"
#include "companions/png/png_reader.h"
#include "companions/png/png_rows.h"
#include "companions/png/png_samples.h"
#include "filters/command_line.h"
#include "filters/file_messages.h"
#include "filters/filter_frame.h"
#include "filters/program_start.h"
#include "filters/stream_names.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"
#include "pic/run.h"

namespace companions {

namespace {

constexpr const char* program = "png2pic";

constexpr filters::filter_messages messages = filters::picture_maker_messages(
    program, "usage: png2pic [--alpha-mask mask.pic | --as-mask] [in.png|-] [out.pic|-]\n");
// Messages for the second output, used when the mask picture is opened next to the out picture, so
// that a clash names the right file.
constexpr filters::filter_messages mask_messages{
    program,
    messages.usage_line,
    "mask picture is the same file as the input",
    "mask picture is the same file as the out picture",
    "out picture and mask picture cannot both go to standard output",
};
constexpr filters::program_description description{
    program, messages.usage_line,
    "Turns a PNG file of any kind into a PIC picture: 16-bit samples are rounded to\n"
    "8 bits, gray and palette become RGB, alpha is left out. --alpha-mask also\n"
    "writes the alpha as a mask picture (255 - alpha); --as-mask makes a gray PNG\n"
    "into a mask picture. A missing name or - is standard input or output.\n"};

// Positions in the options table below; reordering one without the other would swap the two
// options.
enum option_index : std::size_t { alpha_mask_option, as_mask_option };
constexpr std::array<filters::option_form, 2> options{
    {{"--alpha-mask", "a file name"}, {"--as-mask", nullptr}}};

struct png2pic_options {
    const char* alpha_mask;  // --alpha-mask FILE; "-" is standard output
    bool as_mask;
    std::vector<char*> names;
};

png2pic_options parse_options(int argc, char** argv)
{
    filters::command_line line = filters::read_command_line(messages, argc, argv, options);
    png2pic_options taken{line.value(alpha_mask_option), line.given(as_mask_option), std::move(line.names)};
    // The first option asks for a mask beside the colour picture, the second makes the out picture
    // itself a mask, so one run cannot do both.
    if (taken.as_mask && taken.alpha_mask != nullptr)
        pic::fail(program, "--as-mask and --alpha-mask do not go together");
    return taken;
}

std::string palette_damage(const std::string& in_name, const png_samples::sample_format& format)
{
    return filters::corrupt(in_name, "a palette index beyond the " + std::to_string(format.palette_size) +
                                         " colours of the palette");
}

// Where the outputs go: the out picture, and with --alpha-mask the mask
// picture (a name, or "-" for standard output), each with its header in.
struct picture_outputs {
    // The out picture is first and the mask, if wanted, second. The order comes from the list
    // built in open_picture_outputs, and out() needs at least one file.
    std::vector<pic::output_file> files;
    pic::output_file& out() { return files.front(); }
    pic::output_file* mask() { return files.size() > 1 ? &files[1] : nullptr; }
};

picture_outputs open_picture_outputs(const png2pic_options& options, const char* out_name, std::FILE* in,
                                     const png_codec::png_picture_info& info, std::size_t out_row)
{
    // A mask name of "-" becomes null here, the form passed on for standard output. Whether a mask
    // is wanted at all must therefore be asked of options.alpha_mask, as below, and not of
    // mask_name.
    const char* mask_name = filters::names_standard_stream(options.alpha_mask) ? nullptr : options.alpha_mask;
    std::vector<filters::filter_output> wanted{{&messages, out_name}};
    if (options.alpha_mask != nullptr) wanted.push_back({&mask_messages, mask_name});
    const std::array inputs{in};
    picture_outputs outputs{filters::open_filter_outputs(wanted, inputs)};

    // The casts would silently cut off a side above 65535, so run_png2pic puts the size through
    // size_refusal before it calls this.
    const pic::pic_header header{static_cast<std::uint16_t>(info.width),
                                 static_cast<std::uint16_t>(info.height)};
    // The product is made in 64 bits because a large picture passes 32: rows of 196605 bytes,
    // 65535 of them, come to 12884508675 bytes.
    outputs.out().expect_size(pic::pic_header_bytes + std::uint64_t{out_row} * info.height);
    outputs.out().write(pic::encode_pic_header(header));
    if (pic::output_file* mask = outputs.mask()) {
        // A mask has one byte a pixel, so its row is as long as the width, whatever out_row is.
        mask->expect_size(pic::pic_header_bytes + std::uint64_t{info.width} * info.height);
        mask->write(pic::encode_pic_header(header));
    }
    return outputs;
}

}  // namespace

int run_png2pic(int argc, char** argv)
{
    filters::start_program(argc, argv);
    filters::answer_help_or_version(argc, argv, description);
    const png2pic_options options = parse_options(argc, argv);
    const filters::filter_names names = filters::split_filter_names(messages, options.names);

    std::FILE* in = filters::open_filter_input(messages, names.input);
    png_codec::png_reader reader(in, names.input);
    if (!reader.read_info()) pic::fail(program, reader.failure().c_str());
    const png_codec::png_picture_info& info = reader.info();
    // Asked between read_info, which fills in the format and size, and start_rows, so a picture
    // that cannot be turned is refused before any row work starts.
    const std::string refusal =
        png_limits::size_refusal(info.format, info.width, info.height, info.interlaced, options.as_mask);
    if (!refusal.empty())
        pic::fail(program, filters::not_supported(filters::input_name_of(names.input), refusal).c_str());
    if (!reader.start_rows()) pic::fail(program, reader.failure().c_str());

    // The most rows up to a write boundary, at least one.
    const std::size_t out_row =
        std::size_t{reader.info().width} * (options.as_mask ? 1 : pic::bytes_per_pixel);
    // The division rounds down and the 1 makes up for it: if a page were 1000 bytes and a row 300,
    // this gives 3 + 1 = 4 rows, enough to reach past the page's end. The max keeps a row of no
    // bytes from dividing by zero.
    const std::size_t piece_rows = pic::output_page_bytes / std::max<std::size_t>(out_row, 1) + 1;
    png_rows rows(reader, options.as_mask, options.alpha_mask != nullptr, piece_rows);
    picture_outputs outputs = open_picture_outputs(options, names.output, in, reader.info(), out_row);
    pic::output_file& out = outputs.out();
    // The decoder reports two kinds of trouble through one false, so memory is asked about first
    // and the reader's own message is used otherwise.
    if (!rows.read_image())
        pic::fail(program, rows.out_of_memory() ? "out of memory" : reader.failure().c_str());

    // Rows are decoded straight into the output, a piece up to a write boundary
    // at a time. A piece's mask rows go once the out picture has taken it, so
    // that the out picture's write comes first.
    std::uint32_t mask_rows = 0;
    // Writes the mask rows of the piece decoded last, if there is a mask, and sets the count back
    // to 0 so that a second call does not write them again.
    const auto write_mask_rows = [&] {
        if (pic::output_file* mask = outputs.mask()) mask->write(rows.mask(mask_rows));
        mask_rows = 0;
    };
    png_rows::row_failure failure = png_rows::row_failure::none;
    out.produce(std::uint64_t{out_row} * rows.rows_left(), out_row,
                [&](std::uint64_t, std::span<std::uint8_t> room) -> std::size_t {
                    // Must come before decode, which gives mask_rows the next piece's count; the
                    // rows still waiting belong to the piece before.
                    write_mask_rows();
                    // A failed piece still hands over the rows decoded before the damage; the
                    // failure is remembered, and the call after it returns 0 to say there is no
                    // more.
                    if (failure != png_rows::row_failure::none) return 0;
                    const png_rows::decoded done =
                        rows.decode(room, static_cast<std::uint32_t>(room.size() / out_row));
                    mask_rows = done.rows;
                    failure = done.failure;
                    return done.rows * out_row;
                });
    // The last piece has no later call to write its mask rows, so they are written here, also when
    // decoding stopped early.
    write_mask_rows();
    // Every row decoded stays written; the failure is still a failure.
    if (failure == png_rows::row_failure::palette)
        pic::fail_keeping_written(
            program, palette_damage(filters::input_name_of(names.input), reader.info().format).c_str());
    if (failure == png_rows::row_failure::decoding)
        pic::fail_keeping_written(program, reader.failure().c_str());
    // What follows the rows is read only now. Damage there fails the run although the picture's
    // rows are complete, and they stay written.
    if (!reader.read_end()) pic::fail_keeping_written(program, reader.failure().c_str());
    pic::close_input(in);
    // Both outputs are finished only after the PNG has been read to its end without failure, the
    // out picture before the mask.
    out.finish();
    if (pic::output_file* mask = outputs.mask()) mask->finish();
    return 0;
}

}  // namespace companions
