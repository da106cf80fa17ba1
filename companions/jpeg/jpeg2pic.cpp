/*
 * Turns a JPEG file into a PIC picture, reduced in size and turned by its EXIF orientation where
 * asked. The order of calls matters: the JPEG header gives the orientation and the stored size,
 * these give the reduction, and only a started decoder knows the final size that goes into the PIC
 * header. The output is opened after all of that, so a file refused earlier never reaches it. A
 * picture that needs no turn is streamed out as it is decoded; any other is put together in memory
 * first.
 */
#include "companions/jpeg/jpeg2pic.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "companions/formats/exif_orientation.h"
#include "companions/jpeg/jpeg_reader.h"
#include "companions/jpeg/jpeg_reduction.h"
#include "companions/jpeg/orient_rows.h"
#include "filters/command_line.h"
#include "filters/file_messages.h"
#include "filters/filter_frame.h"
#include "filters/program_start.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"
#include "pic/platform.h"
#include "pic/run.h"

namespace companions {

namespace {

constexpr const char* program = "jpeg2pic";

constexpr filters::filter_messages messages = filters::picture_maker_messages(
    program, "usage: jpeg2pic [--auto-orient] [--at-least WxH] [in.jpg|-] [out.pic|-]\n");
enum option_index : std::size_t { auto_orient_option, at_least_option };
// The order must match option_index, whose values are used to look the options up after parsing.
constexpr std::array<filters::option_form, 2> option_forms{
    {{"--auto-orient", nullptr}, {"--at-least", "a size"}}};
constexpr filters::program_description description{
    program, messages.usage_line,
    "Turns a baseline or progressive JPEG file, colour or gray, into a PIC picture,\n"
    "decoded with the library's default settings. --auto-orient turns it as its\n"
    "EXIF orientation says; without it the pixels stay as stored. --at-least WxH\n"
    "(or Wx, or xH) decodes at the smallest of 1/2, 1/4 and 1/8 of the size that\n"
    "keeps both sides at least that large, after the turn: a thumbnail's first\n"
    "step, for a fraction of the work. A missing name or - is standard input or\n"
    "output.\n"};

least_size parse_at_least(const char* text)
{
    const std::optional<least_size> size = parse_least_size(text);
    if (!size)
        pic::fail(program, "--at-least takes WxH, Wx or xH, each side 1 to 65535", messages.usage_line);
    return *size;
}

// A picture to turn is held whole, under the same bound as a file of several scans.
constexpr std::uint64_t held_picture_bytes = jpeg_codec::whole_file_memory_bytes;

// Rows are decoded straight into the output, a piece up to a write boundary at
// a time; those decoded before a failure stay written.
void write_as_stored(jpeg_codec::jpeg_reader& reader, pic::output_file& out, pic::pic_header header)
{
    const std::size_t row_bytes = std::size_t{header.width} * pic::bytes_per_pixel;
    bool decoded = true;
    // The callback answers with the number of bytes it filled. When decoding fails it reports just
    // the rows that reader.rows_read() counts, so the unfilled rest of the room is not taken for
    // picture data.
    out.produce(std::uint64_t{row_bytes} * header.height, row_bytes,
                [&](std::uint64_t, std::span<std::uint8_t> room) -> std::size_t {
                    // Once a read has failed the decoder is not called again; 0 tells that nothing
                    // more was made.
                    if (!decoded) return 0;
                    decoded = reader.read_rows(room, static_cast<std::uint32_t>(room.size() / row_bytes));
                    return decoded ? room.size() : reader.rows_read() * row_bytes;
                });
    // finish() is called only if no read failed, so a failure message from read_rows is not
    // replaced by a later one. Rows already written are in their final place, which is why they
    // are kept here.
    if (!decoded || !reader.finish()) pic::fail_keeping_written(program, reader.failure().c_str());
}

// Any turn takes rows from all over the stored picture: the picture as shown
// is held whole, each band of decoded rows placed in it as the turn says, and
// the file is checked to its end before a pixel is written; a file that fails
// leaves no output, since none of its rows would be in its place.
void write_turned(jpeg_codec::jpeg_reader& reader, const std::string& in_name, pic::output_file& out,
                  picture_size stored, int orientation, pic::pic_header header)
{
    // The output is discarded before the failure is reported, because pic::fail does not come
    // back. Each failure in this function has to go through here, or the PIC header already handed
    // to the output could be left behind.
    const auto fail_unwritten = [&out](const std::string& message) {
        out.discard();
        pic::fail(program, message.c_str());
    };
    const std::size_t row_bytes = std::size_t{header.width} * pic::bytes_per_pixel;
    const std::uint64_t picture_bytes = std::uint64_t{row_bytes} * header.height;
    if (picture_bytes > held_picture_bytes)
        fail_unwritten(filters::not_supported(in_name, "turning pictures of more than " +
                                                           std::to_string(held_picture_bytes >> 20) +
                                                           " MiB is not supported"));
    // Within the bound, the size fits a 32-bit size_t too.
    const auto held_bytes = static_cast<std::size_t>(picture_bytes);
    // With nothrow a refused allocation gives null and can go through fail_unwritten instead of
    // leaving by an exception. The bytes start uninitialised, so the bands together must fill the
    // whole picture before it is written.
    const std::unique_ptr<std::uint8_t[]> held(new (std::nothrow) std::uint8_t[held_bytes]);
    if (held == nullptr) fail_unwritten("out of memory");
    pic::platform::advise_large_pages(held.get(), held_bytes);
    const std::span<std::uint8_t> picture(held.get(), held_bytes);

    // A band the decoder fills and the turn reads while it is in the cache.
    const std::size_t stored_row_bytes = std::size_t{stored.width} * pic::bytes_per_pixel;
    const std::uint32_t band_rows = orient_band_rows(stored);
    const std::unique_ptr<std::uint8_t[]> band_bytes(new (std::nothrow)
                                                         std::uint8_t[stored_row_bytes * band_rows]);
    if (band_bytes == nullptr) fail_unwritten("out of memory");
    for (std::uint32_t row = 0; row < stored.height; row += band_rows) {
        // The last band may be shorter: 100 rows in bands of 16 leave 4 for the band that starts
        // at row 96. The span is cut to match, so that rows left from the band before are not
        // placed again.
        const std::uint32_t count = std::min(band_rows, stored.height - row);
        const std::span<std::uint8_t> band(band_bytes.get(), stored_row_bytes * count);
        if (!reader.read_rows(band, count)) fail_unwritten(reader.failure());
        orient_rows(band, stored, orientation, row, count, picture);
    }
    // Damage after the last row shows only here, so this check comes before the write.
    if (!reader.finish()) fail_unwritten(reader.failure());
    out.write(picture);
}

}  // namespace

int run_jpeg2pic(int argc, char** argv)
{
    filters::start_program(argc, argv);
    filters::answer_help_or_version(argc, argv, description);
    const filters::command_line line = filters::read_command_line(messages, argc, argv, option_forms);
    const bool auto_orient = line.given(auto_orient_option);
    const std::optional<least_size> at_least =
        line.given(at_least_option) ? std::optional(parse_at_least(line.value(at_least_option)))
                                    : std::nullopt;
    const filters::filter_names names = filters::split_filter_names(messages, line.names);

    std::FILE* in = filters::open_filter_input(messages, names.input);
    jpeg_codec::jpeg_reader reader(in, names.input);
    if (!reader.read_header()) pic::fail(program, reader.failure().c_str());
    // Without --auto-orient the EXIF block is not looked at, and 1 keeps the rows as stored.
    const int orientation = auto_orient ? exif_orientation(reader.exif_block()) : 1;
    // The reduction gets the orientation along with the stored size because the size asked for is
    // that of the picture after its turn. 1 means full size.
    const std::uint32_t reduction =
        at_least ? reduction_for({reader.stored_width(), reader.stored_height()}, orientation, *at_least) : 1;
    if (!reader.start_decoding(reduction)) pic::fail(program, reader.failure().c_str());
    // Read after start_decoding, since the reduction changes these from the stored width and
    // height.
    const picture_size stored{reader.width(), reader.height()};

    const std::array inputs{in};
    pic::output_file out = filters::open_filter_output(messages, names.output, inputs);
    // The header describes the picture as shown: 4000 x 3000 stored with orientation 6 is written
    // as 3000 x 4000.
    const picture_size shown = oriented_size(stored, orientation);
    // The casts lose nothing: a JPEG frame header holds each side in 16 bits, and neither a
    // reduction nor a turn makes a side longer than the longest one stored.
    const pic::pic_header header{static_cast<std::uint16_t>(shown.width),
                                 static_cast<std::uint16_t>(shown.height)};
    const std::size_t row_bytes = std::size_t{header.width} * pic::bytes_per_pixel;
    out.expect_size(pic::pic_header_bytes + std::uint64_t{row_bytes} * header.height);

    out.write(pic::encode_pic_header(header));
    if (orientation == 1) {
        write_as_stored(reader, out, header);
    } else {
        write_turned(reader, filters::input_name_of(names.input), out, stored, orientation, header);
    }
    pic::close_input(in);
    out.finish();
    return 0;
}

}  // namespace companions
