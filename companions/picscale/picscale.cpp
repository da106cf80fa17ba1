/*
 * Runs the picscale command from its arguments to the finished output. The options and the source
 * header settle the output size, the output header is written, and the rows then go from the
 * source through one of several scalers to a single sink that appends them to the output. The
 * scaler is picked by falling back: vertical pass first, then bands on helpers, then the other
 * threaded order, then the calling thread alone. The input is read as a stream from just after its
 * header, or at offsets counted from that point, so nothing may move the stream in between.
 */
#include "companions/picscale/picscale.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "companions/formats/picture_input.h"
#include "companions/formats/thread_count.h"
#include "companions/picscale/picture_scaler.h"
#include "companions/picscale/scale_size.h"
#include "companions/picscale/axis_weights_on_threads.h"
#include "companions/picscale/banded_scaling.h"
#include "companions/picscale/threaded_scaling.h"
#include "companions/picscale/vertical_first_scaler.h"
#include "filters/command_line.h"
#include "filters/file_messages.h"
#include "filters/copy_stream.h"
#include "filters/filter_frame.h"
#include "filters/program_start.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"
#include "pic/platform.h"
#include "pic/run.h"

namespace companions {

namespace {

constexpr const char* program = "picscale";
// Source rows are read a block of about this many bytes at a time.
constexpr std::size_t block_bytes = std::size_t{1} << 18;

constexpr filters::filter_messages messages = filters::picture_maker_messages(
    program, "usage: picscale [--mask] [--filter NAME] [--fit] [--shrink-only] [--threads N] SIZE [in.pic|-] "
    "[out.pic|-]\n");

// The filters listed as named_filters holds them, the default first; the
// line breaks are placed for these names.
std::string help_text()
{
    // The first name stands apart because it is marked as the default; the loop puts a comma
    // before each later name and " or " before the last one.
    std::string names = std::string(named_filters.front().name) + " (the\ndefault)";
    for (std::size_t i = 1; i < named_filters.size(); ++i)
        names += (i + 1 == named_filters.size() ? " or " : ", ") + std::string(named_filters[i].name);
    return "Scales a PIC picture, or with --mask a mask picture, to SIZE: 640x480, 640x\n"
           "or x480 (the other side keeps the aspect ratio), or 50%. NAME is " +
           names +
           ". --fit takes the size as a box the\n"
           "picture fits within, keeping its aspect ratio; --shrink-only lets no side grow,\n"
           "and copies a picture that already fits as it is. --threads N scales on N\n"
           "threads (1 to 256; by default one for each processor the run may use); the\n"
           "picture is the same whatever N. A missing name or - is standard input or\n"
           "output.\n";
}

// The values are the places of the options in option_forms and are what given() and value() are
// asked with, so both lists must keep the same order.
enum option_index : std::size_t { mask_option, filter_option, fit_option, shrink_only_option, threads_option };
constexpr std::array<filters::option_form, 5> option_forms{{{"--mask", nullptr},
                                                            {"--filter", "a filter name"},
                                                            {"--fit", nullptr},
                                                            {"--shrink-only", nullptr},
                                                            {"--threads", "a number"}}};

// What parse_options makes of the command line. The filter starts as the first of named_filters,
// the one the help text calls the default; names holds what follows SIZE, without SIZE itself.
struct picscale_options {
    bool mask = false;
    filter_kind filter = named_filters.front().kind;
    bool fit = false;
    bool shrink_only = false;
    unsigned threads = 0;  // 0: one for each usable processor
    size_request size;
    std::vector<char*> names;
};

filter_kind filter_of(const char* name)
{
    const std::optional<filter_kind> filter = filter_named(name);
    if (!filter) {
        // The dereference below relies on this call not returning.
        pic::fail(program, ("unknown filter " + std::string(name) + " (" + filter_names() + ")").c_str());
    }
    return *filter;
}

picscale_options parse_options(int argc, char** argv)
{
    const filters::command_line line = filters::read_command_line(messages, argc, argv, option_forms);
    picscale_options options;
    options.mask = line.given(mask_option);
    if (line.given(filter_option)) options.filter = filter_of(line.value(filter_option));
    if (line.given(threads_option)) options.threads = parse_thread_count(messages, line.value(threads_option));
    // SIZE is the one name that must be there; it has to be checked before front() is used.
    if (line.names.empty()) pic::fail(program, "bad number of arguments", messages.usage_line);
    const std::optional<size_request> size = parse_size(line.names.front());
    if (!size) {
        pic::fail(program, (std::string("bad size ") + line.names.front() +
                            " (WIDTHxHEIGHT, WIDTHx, xHEIGHT or PERCENT%, sides from 1 to 65535)")
                               .c_str());
    }
    options.size = *size;
    options.fit = line.given(fit_option);
    options.shrink_only = line.given(shrink_only_option);
    // A nonzero percent_numerator marks a percentage, which gives no box to fit within.
    if (options.fit && size->percent_numerator != 0) {
        pic::fail(program, (std::string("--fit takes a box (WIDTHxHEIGHT, WIDTHx or xHEIGHT), not ") +
                            line.names.front())
                               .c_str());
    }
    // The first name was SIZE, so the file names start at the second.
    options.names.assign(line.names.begin() + 1, line.names.end());
    return options;
}

// The source picture's rows, still to be read.
struct source_rows {
    // The stream must stand at the first row when this is made. The name is held by reference, so
    // the string must outlive this.
    std::FILE* in;
    const std::string& name;
    std::size_t row_bytes;
    std::uint32_t height;
};

// Reads the rows a block at a time, each whole row to `take`; a picture that
// ends early fails once the output rows its whole rows complete are out.
template <typename Take>
void scale_on_this_thread(const source_rows& source, const Take& take)
{
    // Rows of 1920 bytes give 262144 / 1920 = 136 rows a block. At least one, since a step of zero
    // rows would never end the loop below.
    const std::size_t block_rows = std::max<std::size_t>(1, block_bytes / source.row_bytes);
    std::vector<std::uint8_t> block(block_rows * source.row_bytes);
    for (std::size_t y = 0; y < source.height; y += block_rows) {
        // The last block may be shorter: with 300 rows and blocks of 136, the third starts at row
        // 272 and asks for 28.
        const std::size_t wanted = std::min<std::size_t>(block_rows, source.height - y) * source.row_bytes;
        const pic::read_result read = pic::read_bytes(source.in, std::span(block).first(wanted));
        // The division drops a row that was cut off part way, so the scaler is given whole rows
        // only.
        for (std::size_t row = 0; row < read.bytes / source.row_bytes; ++row)
            take(std::span(block).subspan(row * source.row_bytes, source.row_bytes));
        // Checked after the whole rows are taken, so that the output rows they complete are
        // written before the run fails.
        if (read.bytes < wanted)
            pic::fail_keeping_written(program, filters::short_input(source.name, read.error).c_str());
    }
}

// Where the source rows can be read where they lie (a stored file, whole),
// the offset of its first row.
std::optional<std::uint64_t> rows_offset(const source_rows& source)
{
    const std::optional<std::uint64_t> size = pic::platform::regular_file_size(source.in);
    const std::optional<std::uint64_t> offset = pic::platform::stream_offset(source.in);
    // The offset is compared first because the unsigned subtraction would wrap. Dividing the bytes
    // left, instead of multiplying rows by row_bytes, cannot overflow; row_bytes is not zero, as
    // run_picscale refuses an empty picture. A stored file too short for its height gets no offset
    // either, and its rows are then read in order.
    if (!size || !offset || *size < *offset || (*size - *offset) / source.row_bytes < source.height)
        return std::nullopt;
    return offset;
}

// The same on helpers: those of a stored file read their own rows; otherwise
// the rows are read in order into the helpers' ring.
template <typename Scaling>
void scale_on_helpers(const source_rows& source, std::optional<std::uint64_t> offset, Scaling& scaling,
                      const picture_scaler::row_sink& to_out)
{
    // Atomic because several helpers may be in read_at at the same time.
    std::atomic<int> error{0};
    std::uint32_t whole = 0;
    const auto read_at = [&](std::uint32_t first_row, std::span<std::uint8_t> room) {
        // The offset is dereferenced unchecked: a banded_scaling is made only where there is one,
        // and the other use below stands behind a test for it. The row number is widened before
        // multiplying, so that places far into a large file do not overflow.
        const pic::platform::bytes_read read = pic::platform::read_at(
            source.in, *offset + std::uint64_t{first_row} * source.row_bytes, room.data(), room.size());
        if (read.bytes < room.size()) {
            int none = 0;
            // Sets the error only while it is still zero, so the first nonzero one is kept; a
            // short read without an error stores zero and leaves room for a later one.
            error.compare_exchange_strong(none, read.error);
        }
        return read.bytes / source.row_bytes;
    };
    // Chosen while compiling, because the two run() functions take different readers: the banded
    // one is given a row number with the room, the threaded one just the room to fill in order.
    if constexpr (std::is_same_v<Scaling, banded_scaling>) {
        whole = scaling.run(read_at, to_out);
    } else if (offset) {
        whole = scaling.run_reading_at(read_at, to_out);
    } else {
        whole = scaling.run(
            [&](std::span<std::uint8_t> room) {
                const pic::read_result read = pic::read_bytes(source.in, room);
                if (read.bytes < room.size()) error.store(read.error);
                return read.bytes / source.row_bytes;
            },
            to_out);
    }
    // By now run() has sent out the rows that the whole source rows complete, so the failure comes
    // after them.
    if (whole < source.height)
        pic::fail_keeping_written(program, filters::short_input(source.name, error.load()).c_str());
}

}  // namespace

// Does the whole run in an order that matters: all that can be refused from the options, the
// header and the sizes is refused before the output is opened, and the output header goes out
// before any row.
int run_picscale(int argc, char** argv)
{
    filters::start_program(argc, argv);
    const std::string help = help_text();
    filters::answer_help_or_version(argc, argv, {program, messages.usage_line, help.c_str()});
    const picscale_options options = parse_options(argc, argv);
    const filters::filter_names names = filters::split_filter_names(messages, options.names);

    std::FILE* in = filters::open_filter_input(messages, names.input);
    const std::string in_name = filters::input_name_of(names.input);
    const pic::pic_header header =
        read_picture_header(program, in_name, in, options.mask ? picture_kind::mask : picture_kind::colour);
    // A width of zero would also make row_bytes zero, which the reading code divides by.
    if (header.width == 0 || header.height == 0) {
        pic::fail(program,
                  filters::not_supported(in_name, "a picture of " + std::to_string(header.width) + " x " +
                                                      std::to_string(header.height) +
                                                      " pixels is not supported: it has nothing to scale")
                      .c_str());
    }
    // parse_options has refused --fit with a percentage, so the request is a box here.
    scaled_size size = options.fit ? *fitted_size(options.size, header.width, header.height)
                                   : size_for(options.size, header.width, header.height);
    // Done before the limit is checked, so that a request too large for the format still passes
    // once it is cut down to the source's size.
    if (options.shrink_only) size = no_larger(size, header.width, header.height);
    if (!pic::fits_pic(size.width, size.height))
        pic::fail(
            program,
            filters::not_supported(in_name, filters::size_above_limit(size.width, size.height)).c_str());
    // The narrowing to 16 bits relies on the fits_pic check above.
    const pic::pic_header out_header{static_cast<std::uint16_t>(size.width),
                                     static_cast<std::uint16_t>(size.height)};
    const int channels = options.mask ? 1 : static_cast<int>(pic::bytes_per_pixel);

    const std::array inputs{in};
    pic::output_file out = filters::open_filter_output(messages, names.output, inputs);
    // Widened first: 65535 x 65535 is 4294836225 even with one channel, more than a 32-bit int
    // holds.
    out.expect_size(pic::pic_header_bytes +
                    std::uint64_t{out_header.width} * out_header.height * static_cast<unsigned>(channels));
    out.write(pic::encode_pic_header(out_header));
    // Only --shrink-only takes this way out; without it, an unchanged size still goes through the
    // filter. The header is already read and written, so just the pixel bytes are left to copy.
    if (options.shrink_only && size.width == header.width && size.height == header.height) {
        filters::copy_stream(program, in, in_name, out,
                             std::uint64_t{header.width} * header.height * static_cast<unsigned>(channels));
        pic::close_input(in);
        out.finish();
        return 0;
    }

    const picture_scaler::row_sink to_out = [&out](std::span<const std::uint8_t> row) { out.write(row); };
    const picture_scaler::size from{header.width, header.height};
    const picture_scaler::size to{out_header.width, out_header.height};
    const source_rows source{in, in_name, std::size_t{header.width} * static_cast<unsigned>(channels),
                             header.height};
    // This order runs on the calling thread alone, whatever --threads asks.
    if (vertical_pass_first(options.filter, from, to)) {
        vertical_first_scaler scaler(options.filter, from, to, channels);
        scale_on_this_thread(source, [&](std::span<const std::uint8_t> row) { scaler.take_row(row, to_out); });
    } else {
        // The whole width's weights, made once (on the threads asked) for
        // whichever order of work runs.
        const unsigned threads = threads_to_use(options.threads);
        // banded_scaling keeps a reference to these weights, so they are declared before the
        // scalings and outlive them.
        const split_axis horizontal =
            split_weights(make_axis_weights_on(threads, options.filter, from.width, to.width), from.width);
        const std::optional<std::uint64_t> offset = rows_offset(source);
        // Bands need reads at any row, so a source without an offset, such as a pipe, gets no
        // plan.
        const std::optional<banded_scaling::plan> bands =
            offset ? banded_scaling::plan_for(options.filter, from, to, channels, threads) : std::nullopt;
        std::unique_ptr<banded_scaling> banded;
        if (bands)
            banded = std::make_unique<banded_scaling>(options.filter, from, to, channels, horizontal,
                                                      bands->threads, bands->rows);
        // With no helper started, the bands are dropped and the other threaded order is tried with
        // the full number of threads.
        if (banded && !banded->running()) banded.reset();
        std::unique_ptr<threaded_scaling> threaded;
        if (!banded)
            threaded = std::make_unique<threaded_scaling>(
                options.filter, from, to, channels, horizontal, threads,
                offset ? threaded_scaling::reading::where_they_lie : threaded_scaling::reading::in_order);
        if (banded) {
            scale_on_helpers(source, offset, *banded, to_out);
        } else if (threaded->running()) {
            scale_on_helpers(source, offset, *threaded, to_out);
        } else {
            // Released first, so that what it holds is not kept beside the single scaler, which
            // covers the full output width as one slice.
            threaded.reset();
            picture_scaler scaler(options.filter, from, to, channels, horizontal, {0, to.width});
            scale_on_this_thread(source,
                                 [&](std::span<const std::uint8_t> row) { scaler.take_row(row, to_out); });
        }
    }

    // Reached once every source row has been read whole; a short source has already ended the run.
    pic::close_input(in);
    out.finish();
    return 0;
}

}  // namespace companions
