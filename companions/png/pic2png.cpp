#include "companions/png/pic2png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "companions/formats/picture_input.h"
#include "companions/formats/thread_count.h"
#include "companions/png/png_chunks.h"
#include "companions/png/png_stripes.h"
#include "companions/png/png_writer.h"
#include "companions/png/stripe_workers.h"
#include "filters/command_line.h"
#include "filters/filter_frame.h"
#include "pic/checked_io.h"
#include "pic/file_messages.h"
#include "pic/pic_header.h"
#include "pic/process_exit.h"
#include "pic/program_info.h"

namespace companions {

namespace {

constexpr const char* program = "pic2png";
constexpr const char* out_of_memory = "out of memory";
// Each thread has this many stripes in flight: one being compressed, one
// waiting its turn to be written, so no thread waits for the writing.
constexpr std::size_t stripes_per_thread = 2;

// Chosen by measurement on a photograph-like 4096 x 4096 picture (bench/): the
// average filter on every row with zlib's run-length matching came out
// smallest (45.6% of the pixels, below every peer's default) and several times
// faster than the default search with adaptive filters (51.3%). Runs also keep
// flat pictures such as masks small, which Huffman coding alone would not.
// With run-length matching no match reaches back past a row, so a stripe needs
// nothing of the one before but its last row.
constexpr png_codec::png_compression default_compression{1, Z_RLE, PNG_FILTER_AVG};
constexpr png_codec::row_filter default_stripe_filter = png_codec::row_filter::average;
// Rows stored as they are: the quickest valid file to write, as large as the
// picture. Every compressing setting measured within 10% of the default's time.
constexpr png_codec::png_compression fast_compression{0, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE};
constexpr png_codec::row_filter fast_stripe_filter = png_codec::row_filter::none;

constexpr filters::filter_messages messages = filters::picture_reader_messages(
    program, "usage: pic2png [--mask] [--fast] [--threads N] [in.pic|-] [out.png|-]\n");
constexpr pic::program_description description{
    program, messages.usage_line,
    "Turns a PIC picture into an 8-bit RGB PNG file, or with --mask a mask picture\n"
    "into an 8-bit gray one. --fast stores the rows uncompressed, the quickest file\n"
    "to write. --threads N compresses on N threads (1 to 256; by default one for\n"
    "each processor the run may use); the file is the same whatever N. A missing\n"
    "name or - is standard input or output.\n"};

enum option_index : std::size_t { mask_option, fast_option, threads_option };
constexpr std::array<filters::option_form, 3> option_forms{
    {{"--mask", nullptr}, {"--fast", nullptr}, {"--threads", "a number"}}};

struct pic2png_options {
    bool mask = false;
    bool fast = false;
    unsigned threads = 0;  // 0: one for each usable processor
    std::vector<char*> names;
};

pic2png_options parse_options(int argc, char** argv)
{
    filters::command_line line = filters::read_command_line(messages, argc, argv, option_forms);
    pic2png_options options;
    options.mask = line.given(mask_option);
    options.fast = line.given(fast_option);
    if (line.given(threads_option)) options.threads = parse_thread_count(messages, line.value(threads_option));
    options.names = std::move(line.names);
    return options;
}

// The bytes libpng made so far go to the out file.
void hand_on(png_codec::png_writer& writer, pic::output_file& out)
{
    out.write(writer.pending());
    writer.clear_pending();
}

// A picture of one stripe: one zlib stream through libpng, as it always was.
void write_one_stream(std::FILE* in, const char* in_name, pic::output_file& out,
                      const pic::pic_header& header, const pic2png_options& options, std::size_t row_bytes)
{
    png_codec::png_writer writer;
    if (!writer.start(header.width, header.height, options.mask,
                      options.fast ? fast_compression : default_compression))
        pic::fail(program, writer.failure().c_str());
    std::vector<std::uint8_t> rows(std::size_t{header.height} * row_bytes);
    const pic::read_result read = pic::read_bytes(in, rows);
    const std::size_t got = read.bytes;
    // The whole rows of a short picture still go into the file.
    const std::size_t whole = got / row_bytes;
    if (!writer.write_rows(std::span(rows).first(whole * row_bytes), static_cast<std::uint32_t>(whole)))
        pic::fail(program, writer.failure().c_str());
    hand_on(writer, out);
    if (got < rows.size()) {
        companions::fail_picture_short(program, pic::input_name_of(in_name), read);
    }
    if (!writer.finish()) pic::fail(program, writer.failure().c_str());
    hand_on(writer, out);
}

// A stripe's rows, read by the main thread, with the row above them first.
struct stripe_slot {
    std::vector<std::uint8_t> rows;
    std::size_t bytes = 0;  // of whole rows read, the row above not counted
    bool first = false;
    bool last = false;
    bool compressed = false;
    png_codec::compressed_stripe result;
};

// The stripes go out in order, each an image data chunk; the last also holds
// the zlib stream's Adler-32, made of every stripe's.
class idat_chunks {
   public:
    explicit idat_chunks(pic::output_file& out) : out_(out) {}

    void write(const png_codec::compressed_stripe& stripe, bool last)
    {
        adler_ = static_cast<std::uint32_t>(
            adler32_combine(adler_, stripe.adler, static_cast<z_off_t>(stripe.filtered_bytes)));
        const std::array adler = png_codec::big_endian_bytes(adler_);
        const std::size_t length = stripe.data.size() + (last ? adler.size() : 0);
        out_.write(png_codec::idat_chunk_start(static_cast<std::uint32_t>(length)));
        out_.write(stripe.data);
        std::uint32_t crc = stripe.crc;
        if (last) {
            out_.write(adler);
            crc = static_cast<std::uint32_t>(
                crc32_combine(crc, crc32(0, adler.data(), static_cast<uInt>(adler.size())), adler.size()));
        }
        out_.write(png_codec::big_endian_bytes(crc));
    }

   private:
    pic::output_file& out_;
    std::uint32_t adler_ = 1;
};

// A picture of many stripes, each filtered and compressed on a thread of its
// own; the file's bytes depend on the picture alone.
void write_stripes(std::FILE* in, const char* in_name, pic::output_file& out, const pic::pic_header& header,
                   const pic2png_options& options, const png_codec::stripe_plan& plan, unsigned threads)
{
    const std::size_t stripes = plan.count();
    const std::size_t row_bytes = plan.row_bytes;
    const std::size_t helpers = std::min<std::size_t>(threads, stripes);
    const png_codec::stripe_settings settings{
        options.fast ? fast_compression.zlib_level : default_compression.zlib_level,
        options.fast ? fast_compression.zlib_strategy : default_compression.zlib_strategy,
        options.fast ? fast_stripe_filter : default_stripe_filter,
        options.mask ? std::size_t{1} : pic::bytes_per_pixel};
    std::vector<stripe_slot> slots;
    std::vector<std::unique_ptr<png_codec::stripe_compressor>> compressors;
    // What each helper needs is made before any starts; where memory is short
    // for them all, for half as many, down to one.
    std::size_t working = std::max<std::size_t>(helpers, 1);
    for (;; working = (working + 1) / 2) {
        try {
            for (std::size_t i = 0; i < working; ++i)
                compressors.push_back(std::make_unique<png_codec::stripe_compressor>(settings));
            slots.resize(std::min(stripes, working * stripes_per_thread));
            for (std::size_t i = 0; i < slots.size(); ++i) {
                slots[i].rows.resize((std::size_t{plan.rows_per_stripe} + 1) * row_bytes);
                compressors[i % working]->make_room(plan.rows_per_stripe, row_bytes, slots[i].result);
            }
            break;
        } catch (const std::bad_alloc&) {
            slots.clear();
            slots.shrink_to_fit();
            compressors.clear();
            if (working == 1) pic::fail(program, out_of_memory);
        }
    }

    // Declared last, so its helpers are stopped before what they use goes.
    stripe_workers workers(working > 1 ? working : 0, slots.size(), [&](std::size_t worker, std::size_t i) {
        stripe_slot& slot = slots[i];
        const std::span rows(slot.rows);
        // Nothing may leave a helper thread by an exception: the main thread
        // reports a stripe that could not be made.
        try {
            slot.compressed =
                compressors[worker]->compress(rows.first(row_bytes), rows.subspan(row_bytes, slot.bytes),
                                              row_bytes, slot.first, slot.last, slot.result);
        } catch (const std::bad_alloc&) {
            slot.compressed = false;
        }
    });

    out.write(png_codec::png_file_start(header.width, header.height, options.mask));
    idat_chunks chunks(out);
    std::size_t written = 0;
    const auto write_next = [&] {
        const std::size_t i = written % slots.size();
        workers.wait(i);
        if (!slots[i].compressed) pic::fail(program, out_of_memory);
        chunks.write(slots[i].result, slots[i].last);
        ++written;
    };
    for (std::size_t stripe = 0; stripe < stripes; ++stripe) {
        // A slot's earlier stripe leaves before the slot takes the next one.
        if (stripe >= slots.size()) write_next();
        stripe_slot& slot = slots[stripe % slots.size()];
        if (stripe == 0) {
            std::fill_n(slot.rows.begin(), row_bytes, std::uint8_t{0});
        } else {
            const stripe_slot& before = slots[(stripe - 1) % slots.size()];
            std::copy_n(before.rows.begin() + static_cast<std::ptrdiff_t>(before.bytes), row_bytes,
                        slot.rows.begin());
        }
        const std::size_t wanted = std::size_t{plan.rows_in(stripe)} * row_bytes;
        const pic::read_result read = pic::read_bytes(in, std::span(slot.rows).subspan(row_bytes, wanted));
        const std::size_t got = read.bytes;
        // The whole rows of a short picture still go into the file.
        slot.bytes = got / row_bytes * row_bytes;
        slot.first = stripe == 0;
        slot.last = got == wanted && stripe + 1 == stripes;
        workers.submit(stripe % slots.size());
        if (got < wanted) {
            while (written <= stripe) write_next();
            companions::fail_picture_short(program, pic::input_name_of(in_name), read);
        }
    }
    while (written < stripes) write_next();
    out.write(png_codec::png_file_end());
}

}  // namespace

int run_pic2png(int argc, char** argv)
{
    pic::start_program();
    pic::answer_help_or_version(argc, argv, description);
    const pic2png_options options = parse_options(argc, argv);
    const filters::filter_names names = filters::split_filter_names(messages, options.names);

    std::FILE* in = filters::open_filter_input(messages, names.input);
    const pic::pic_header header = companions::read_picture_header(
        program, pic::input_name_of(names.input), in,
        options.mask ? companions::picture_kind::mask : companions::picture_kind::colour);
    if (header.width == 0 || header.height == 0) {
        pic::fail(program, ("a PNG file cannot hold a picture of " + std::to_string(header.width) + " x " +
                            std::to_string(header.height) + " pixels")
                               .c_str());
    }

    const std::array inputs{in};
    pic::output_file out = filters::open_filter_output(messages, names.output, inputs, 1);
    const png_codec::stripe_plan plan =
        png_codec::plan_stripes(header.width, header.height, options.mask ? 1 : pic::bytes_per_pixel);
    if (plan.count() == 1) {
        write_one_stream(in, names.input, out, header, options, plan.row_bytes);
    } else {
        write_stripes(in, names.input, out, header, options, plan, threads_to_use(options.threads));
    }

    pic::close_input(in);
    out.finish();
    return 0;
}

}  // namespace companions
