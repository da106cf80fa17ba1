/*
 * Turns a PNG into a PIC picture, into a mask picture, or into a picture with a second mask
 * picture made from its alpha. run_png2pic settles options and names, reads the PNG's header and
 * makes its refusals, and only then creates outputs. It then loops over blocks of rows: row_source
 * fills either a raw buffer or the output's own room, png_samples converts row by row, and the
 * finished rows are committed. Damage found midway still sends out the rows converted so far
 * before the run fails.
 */
#include "companions/png2pic.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "companions/png_reader.h"
#include "companions/png_samples.h"
#include "filters/command_line.h"
#include "filters/filter_frame.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"
#include "pic/platform.h"
#include "pic/process_exit.h"
#include "pic/program_info.h"

namespace companions {

namespace {

constexpr const char* program = "png2pic";
constexpr std::uint32_t largest_size = 65535;
// An interlaced file's rows come in seven passes over the whole image, so it
// is held in memory whole, up to this much.
constexpr std::uint64_t interlaced_bytes_limit = std::uint64_t{256} << 20;
// 65535 pixels of three bytes, 196605 bytes: the spare room that the picture's buffer has beyond
// output_buffer_bytes.
constexpr std::size_t largest_row_bytes = std::size_t{largest_size} * pic::bytes_per_pixel;

constexpr filters::filter_messages messages = filters::picture_maker_messages(
    program, "usage: png2pic [--alpha-mask mask.pic | --as-mask] [in.png|-] [out.pic|-]\n");
// The mask is opened with its own messages, so that a clash with the input names the mask and not
// the out picture.
constexpr filters::filter_messages mask_messages{program, messages.usage_line,
                                                 "mask picture is the same file as the input"};
constexpr pic::program_description description{
    program, messages.usage_line,
    "Turns a PNG file of any kind into a PIC picture: 16-bit samples are rounded to\n"
    "8 bits, gray and palette become RGB, alpha is left out. --alpha-mask also\n"
    "writes the alpha as a mask picture (255 - alpha); --as-mask makes a gray PNG\n"
    "into a mask picture. A missing name or - is standard input or output.\n"};

// The values are positions in `options` below, so both lists must keep the same order.
enum option_index : std::size_t { alpha_mask_option, as_mask_option };
constexpr std::array<filters::option_spec, 2> options{
    {{"--alpha-mask", "a file name"}, {"--as-mask", nullptr}}};

struct png2pic_options {
    const char* alpha_mask;  // --alpha-mask FILE; "-" is standard output
    bool as_mask;
    std::vector<char*> names;
};

png2pic_options parse_options(int argc, char** argv)
{
    filters::command_line line = filters::read_command_line(messages, argc, argv, options);
    // The members are set from left to right, so the options are read before the names are moved
    // out of `line`. An absent --alpha-mask leaves a null pointer.
    png2pic_options taken{line.value(alpha_mask_option), line.given(as_mask_option), std::move(line.names)};
    if (taken.as_mask && taken.alpha_mask != nullptr)
        pic::fail(program, "--as-mask and --alpha-mask do not go together");
    return taken;
}

// Whether two out names are one file, by any name, also before either exists.
bool same_destination(const char* a, const char* b)
{
    // Null stands for standard output: two nulls are the same destination, a null and a file name
    // are not.
    if (a == nullptr || b == nullptr) return a == b;
    const pic::platform::file_identity first = pic::platform::identity_of(a);
    const pic::platform::file_identity second = pic::platform::identity_of(b);
    // When both files exist their identities decide, which also sees through links that a
    // comparison of names would miss.
    if (first.known && second.known) return pic::platform::same_file(first, second);
    std::error_code ignored;
    // Otherwise the names are made absolute and normalised as far as the path exists, so that
    // out.pic and ./out.pic compare equal before either is created.
    return std::filesystem::weakly_canonical(std::filesystem::absolute(a, ignored), ignored) ==
           std::filesystem::weakly_canonical(std::filesystem::absolute(b, ignored), ignored);
}

void check_size(const png_codec::png_picture_info& info, bool as_mask)
{
    // The PIC header holds 16-bit sizes; the casts in run_png2pic rely on this check to lose
    // nothing.
    if (info.width > largest_size || info.height > largest_size) {
        const std::string size = std::to_string(info.width) + " x " + std::to_string(info.height);
        pic::fail(program, ("size " + size + " is above 65535").c_str());
    }
    if (as_mask && !png_samples::is_gray(info.format.kind))
        pic::fail(program, "--as-mask takes a gray PNG file; this one is in colour");
    // Widened before the multiplication: 65535 x 65535 pixels of three bytes are far above 2^32.
    const std::uint64_t image_bytes =
        std::uint64_t{png_samples::row_bytes(info.format, info.width)} * info.height;
    if (info.interlaced && image_bytes > interlaced_bytes_limit) {
        // The limit is shown as 256, and the image's size is rounded up, so that one byte too many
        // reads as 257 MiB and not as a puzzling 256.
        pic::fail(program, ("interlaced PNG files are taken up to " +
                            std::to_string(interlaced_bytes_limit >> 20) + " MiB of pixels; this one has " +
                            std::to_string((image_bytes + (1 << 20) - 1) >> 20) + " MiB")
                               .c_str());
    }
}

std::string palette_damage(const png_samples::sample_format& format)
{
    return "corrupt PNG file: a palette index beyond the " + std::to_string(format.palette_size) +
           " colours of the palette";
}

// Where the unpacked rows come from: libpng, a block at a time, or the whole
// image an interlaced file was read into.
struct row_source {
    // Held by reference, so the reader must outlive this source.
    png_codec::png_reader& reader;
    std::size_t raw_row;
    std::vector<std::uint8_t> image;  // interlaced files only
    std::uint32_t next_row = 0;

    // Up to `rows` rows into `raw`; the rows delivered, all unless it failed.
    std::uint32_t fill(std::span<std::uint8_t> raw, std::uint32_t rows, bool& failed)
    {
        // An empty image is what marks a file read block by block. The caller must not ask for
        // more rows than are left, since the copy has no bound of its own.
        if (!image.empty()) {
            std::memcpy(raw.data(), image.data() + next_row * raw_row, rows * raw_row);
        } else if (!reader.read_rows(raw.first(rows * raw_row), rows)) {
            // Rows decoded before the damage are still good: the count is cut to those, and the
            // caller converts and writes them before it fails.
            failed = true;
            rows = reader.rows_read();
        }
        next_row += rows;
        return rows;
    }
};

}  // namespace

int run_png2pic(int argc, char** argv)
{
    // Static storage keeps the buffers off the stack. Each has one largest row beyond
    // output_buffer_bytes, because a block is made of whole rows and its last one may cross that
    // boundary.
    alignas(64) static std::array<std::uint8_t, pic::output_buffer_bytes + largest_row_bytes> out_buffer;
    alignas(64) static std::array<std::uint8_t, pic::output_buffer_bytes + largest_size> mask_buffer;

    pic::start_program();
    // Answered before the options are parsed, since `options` does not list --help or --version.
    pic::answer_help_or_version(argc, argv, description);
    const png2pic_options options = parse_options(argc, argv);
    const filters::filter_names names = filters::split_filter_names(messages, options.names);
    // A null mask_name means either no mask or a mask on standard output, so the tests below look
    // at options.alpha_mask first to tell the two apart.
    const char* mask_name = options.alpha_mask == nullptr || std::strcmp(options.alpha_mask, "-") != 0
                                ? options.alpha_mask
                                : nullptr;
    if (options.alpha_mask != nullptr && same_destination(mask_name, names.output)) {
        pic::fail(program, names.output == nullptr
                               ? "out picture and mask picture cannot both go to standard output"
                               : "mask picture is the same file as the out picture");
    }

    std::FILE* in = filters::open_filter_input(messages, names.input);
    png_codec::png_reader reader(in, names.input);
    if (!reader.read_info()) pic::fail(program, reader.failure().c_str());
    const png_codec::png_picture_info& info = reader.info();
    check_size(info, options.as_mask);
    // Decoding is set up before any output is opened, so that a failure here creates no file.
    if (!reader.start_rows()) pic::fail(program, reader.failure().c_str());

    // Every refusal comes before the first output is created.
    const bool mask_is_input =
        mask_name == nullptr ? pic::standard_output_is(in) : pic::is_same_file(mask_name, in);
    // The mask is opened after the out picture. Left to that call, a refusal of the mask would
    // come when the picture had already been created, so the clash with the input and the terminal
    // are tested here.
    if (options.alpha_mask != nullptr && mask_is_input) pic::fail(program, mask_messages.output_is_input);
    if (options.alpha_mask != nullptr && mask_name == nullptr && pic::platform::is_terminal(stdout))
        pic::fail(program, "will not write a picture to a terminal; name an out file or redirect");
    const std::array inputs{in};
    pic::output_file out = filters::open_filter_output(messages, names.output, inputs, out_buffer);
    std::optional<pic::output_file> mask;
    if (options.alpha_mask != nullptr)
        mask.emplace(filters::open_filter_output(mask_messages, mask_name, inputs, mask_buffer));
    const pic::pic_header header{static_cast<std::uint16_t>(info.width),
                                 static_cast<std::uint16_t>(info.height)};
    // A mask has one byte a pixel, a picture three: a width of 100 gives rows of 100 or 300 bytes.
    const std::size_t out_row = info.width * (options.as_mask ? 1 : pic::bytes_per_pixel);
    out.expect_size(pic::pic_header_bytes + std::uint64_t{out_row} * info.height);
    out.write(pic::encode_pic_header(header));
    if (mask) {
        mask->expect_size(pic::pic_header_bytes + std::uint64_t{info.width} * info.height);
        mask->write(pic::encode_pic_header(header));
    }

    row_source source{reader, png_samples::row_bytes(info.format, info.width), {}};
    // The whole image is decoded before the loop. After that, fill only copies from memory and
    // cannot fail for such a file.
    if (info.interlaced) {
        source.image.resize(source.raw_row * info.height);
        if (!reader.read_interlaced_image(source.image)) pic::fail(program, reader.failure().c_str());
    }
    // An 8-bit RGB row is a PIC row as it stands: it is decoded straight into
    // the output. Other rows are unpacked here first, a piece at a time.
    const bool decode_in_place =
        info.format.kind == png_samples::colour_kind::rgb && info.format.bit_depth == 8;
    // The most rows a block can have, counting one that crosses the buffer's boundary: with a
    // boundary at 1000 bytes and rows of 300, 1000 / 300 + 1 = 4. A PNG is at least one pixel
    // wide, so out_row is not 0.
    const std::size_t piece_rows = pic::output_buffer_bytes / out_row + 1;
    // Decoding in place needs no raw rows. It never meets --as-mask, because check_size lets only
    // gray files through with that option.
    std::vector<std::uint8_t> raw(decode_in_place ? 0 : piece_rows * source.raw_row);
    std::vector<std::uint8_t> mask_rows(mask ? piece_rows * info.width : 0);
    while (source.next_row < info.height) {
        // Never more than the rows still to come; the row length is passed along so that the block
        // can end on a whole row, as the division below expects.
        const std::size_t part = out.to_boundary(out_row * (info.height - source.next_row), out_row);
        const auto rows = static_cast<std::uint32_t>(part / out_row);
        const std::span<std::uint8_t> room = out.room().first(part);
        bool failed = false;
        std::uint32_t done = source.fill(decode_in_place ? room : std::span(raw), rows, failed);
        bool palette_damaged = false;
        for (std::uint32_t y = 0; y < done; ++y) {
            const auto pixels = room.subspan(y * out_row, out_row);
            // When decoding in place, the raw row and the output row are the same bytes, already
            // in their final form.
            const auto raw_row =
                decode_in_place ? pixels : std::span(raw).subspan(y * source.raw_row, source.raw_row);
            if (options.as_mask) {
                png_samples::gray_to_mask(info.format, raw_row, pixels);
            } else if (!decode_in_place && !png_samples::to_rgb(info.format, raw_row, pixels)) {
                // The damaged row and those after it are left out, as a cut would leave them.
                palette_damaged = true;
                // Row y itself is dropped: damage in row 5 of a block keeps rows 0 to 4.
                done = y;
                break;
            }
            // The alpha comes from the raw row, since the converted pixels no longer carry it.
            // This runs only after to_rgb has accepted the row, so the mask gets no row that the
            // picture lacks.
            if (mask)
                png_samples::alpha_to_mask(info.format, raw_row,
                                           std::span(mask_rows).subspan(y * info.width, info.width));
        }
        // Only the converted rows are committed, which may be fewer than the room was taken for.
        // The mask gets the same number, so both pictures end at the same row.
        out.commit(done * out_row);
        if (mask) mask->write(std::span(mask_rows).first(done * info.width));
        if (failed || palette_damaged) {
            // Every row decoded stays written; the failure is still a failure.
            out.drain();
            if (mask) mask->drain();
            // If both went wrong, the palette is named: its bad row was among those delivered, so
            // it lies before the place where reading failed.
            pic::fail(program,
                      palette_damaged ? palette_damage(info.format).c_str() : reader.failure().c_str());
        }
    }
    // The rows are all converted by now, but damage after the last one still makes the run fail,
    // with both outputs drained first.
    if (!reader.read_end()) {
        out.drain();
        if (mask) mask->drain();
        pic::fail(program, reader.failure().c_str());
    }
    pic::close_input(in);
    // Reached only when the PNG was read to its end; the failures above drain the outputs instead
    // of finishing them.
    out.finish();
    if (mask) mask->finish();
    return 0;
}

}  // namespace companions
