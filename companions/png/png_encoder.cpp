#include "companions/png/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <vector>

#include "companions/png/png_chunks.h"
#include "companions/png/png_single_stream.h"
#include "companions/png/stripe_workers.h"
#include "pic/pic_header.h"

namespace companions::png_codec {

namespace {

// What each level sets: zlib's level and strategy, and the rows' filter.
struct level_settings {
    int zlib_level;
    int zlib_strategy;
    row_filter filter;
};
// Level 1, the default, was chosen by measurement on a photograph-like 4096 x
// 4096 picture (bench/): the average filter on every row with zlib's
// run-length matching came out smallest (45.6% of the pixels, below every
// peer's default) and several times faster than the default search with
// adaptive filters (51.3%). Runs also keep flat pictures such as masks small,
// which Huffman coding alone would not. Level 0 stores the rows as they are:
// the quickest valid file to write, as large as the picture. Run-length
// matching ignores the level, so 2 to 9 take zlib's own search at that level:
// on the photograph every one came out larger than level 1 and slower, the
// average filter smallest of the five at each; on drawn, flat pictures the
// search is far smaller, and there each row's choice among all five filters
// beat any one from level 6 on, at the photograph's size with the average.
// With run-length matching no match reaches back past a row; with the search
// a stripe's matches start afresh. Either way a stripe needs nothing of the
// one before but its last row.
constexpr std::array<level_settings, 10> levels{{
    {0, Z_DEFAULT_STRATEGY, row_filter::none},
    {1, Z_RLE, row_filter::average},
    {2, Z_DEFAULT_STRATEGY, row_filter::average},
    {3, Z_DEFAULT_STRATEGY, row_filter::average},
    {4, Z_DEFAULT_STRATEGY, row_filter::average},
    {5, Z_DEFAULT_STRATEGY, row_filter::average},
    {6, Z_DEFAULT_STRATEGY, row_filter::adaptive},
    {7, Z_DEFAULT_STRATEGY, row_filter::adaptive},
    {8, Z_DEFAULT_STRATEGY, row_filter::adaptive},
    {9, Z_DEFAULT_STRATEGY, row_filter::adaptive},
}};

// Each thread has this many stripes in flight: one being compressed, one
// waiting its turn to be written, so no thread waits for the writing.
constexpr std::size_t stripes_per_thread = 2;

compression_settings settings_for(const png_encoding& encoding)
{
    const level_settings& level = levels[static_cast<std::size_t>(encoding.level)];
    return {level.zlib_level, level.zlib_strategy, level.filter,
            encoding.gray ? std::size_t{1} : pic::bytes_per_pixel};
}

// A stripe's rows, read by the main thread, with the row above them first.
struct stripe_slot {
    std::vector<std::uint8_t> rows;
    std::size_t bytes = 0;  // of whole rows read, the row above not counted
    bool first = false;
    bool last = false;
    bool compressed = false;
    compressed_stripe result;
};

// The stripes go out in order, each an image data chunk; the last also holds
// the zlib stream's Adler-32, made of every stripe's.
class idat_chunks {
   public:
    explicit idat_chunks(pic::output_file& out) : out_(out) {}

    void write(const compressed_stripe& stripe, bool last)
    {
        adler_ = static_cast<std::uint32_t>(
            adler32_combine(adler_, stripe.adler, static_cast<z_off_t>(stripe.filtered_bytes)));
        const std::array adler = big_endian_bytes(adler_);
        const std::size_t length = stripe.data.size() + (last ? adler.size() : 0);
        out_.write(idat_chunk_start(static_cast<std::uint32_t>(length)));
        out_.write(stripe.data);
        std::uint32_t crc = stripe.crc;
        if (last) {
            out_.write(adler);
            crc = static_cast<std::uint32_t>(
                crc32_combine(crc, crc32(0, adler.data(), static_cast<uInt>(adler.size())), adler.size()));
        }
        out_.write(big_endian_bytes(crc));
    }

   private:
    pic::output_file& out_;
    std::uint32_t adler_ = 1;
};

}  // namespace

png_encoder::png_encoder(const png_encoding& encoding)
    : encoding_(encoding),
      settings_(settings_for(encoding)),
      plan_(plan_stripes(encoding.width, encoding.height, settings_.bytes_per_pixel))
{
}

encode_result png_encoder::encode(std::FILE* in, pic::output_file& out) const
{
    return plan_.count() == 1 ? encode_one_stream(in, out) : encode_stripes(in, out);
}

encode_result png_encoder::encode_one_stream(std::FILE* in, pic::output_file& out) const
{
    std::vector<std::uint8_t> rows;
    std::unique_ptr<single_stream> stream;
    try {
        rows.resize(std::size_t{plan_.height} * plan_.row_bytes);
        stream = std::make_unique<single_stream>(settings_, plan_.row_bytes, plan_.height);
    } catch (const std::bad_alloc&) {
        return {encode_end::out_of_memory};
    }
    const pic::read_result read = pic::read_bytes(in, rows);
    // The whole rows of a short picture still go into the file.
    if (!stream->add_rows(std::span(rows).first(read.bytes / plan_.row_bytes * plan_.row_bytes)))
        return {encode_end::out_of_memory};
    out.write(png_file_start(encoding_.width, encoding_.height, encoding_.gray));
    out.write(stream->chunks());
    if (read.bytes < rows.size()) return {encode_end::input_short, read};
    stream->clear_chunks();
    if (!stream->finish()) return {encode_end::out_of_memory};
    out.write(stream->chunks());
    out.write(png_file_end());
    return {encode_end::done};
}

// Each stripe is filtered and compressed on a thread of its own.
encode_result png_encoder::encode_stripes(std::FILE* in, pic::output_file& out) const
{
    const std::size_t stripes = plan_.count();
    const std::size_t row_bytes = plan_.row_bytes;
    const std::size_t helpers = std::min<std::size_t>(encoding_.threads, stripes);
    std::vector<stripe_slot> slots;
    std::vector<std::unique_ptr<stripe_compressor>> compressors;
    // What each helper needs is made before any starts; where memory is short
    // for them all, for half as many, down to one. The bytes are the same.
    std::size_t working = std::max<std::size_t>(helpers, 1);
    for (;; working = (working + 1) / 2) {
        try {
            for (std::size_t i = 0; i < working; ++i)
                compressors.push_back(std::make_unique<stripe_compressor>(settings_));
            slots.resize(std::min(stripes, working * stripes_per_thread));
            for (std::size_t i = 0; i < slots.size(); ++i) {
                slots[i].rows.resize((std::size_t{plan_.rows_per_stripe} + 1) * row_bytes);
                compressors[i % working]->make_room(plan_.rows_per_stripe, row_bytes, slots[i].result);
            }
            break;
        } catch (const std::bad_alloc&) {
            slots.clear();
            slots.shrink_to_fit();
            compressors.clear();
            if (working == 1) return {encode_end::out_of_memory};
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

    out.write(png_file_start(encoding_.width, encoding_.height, encoding_.gray));
    idat_chunks chunks(out);
    std::size_t written = 0;
    // False when the stripe could not be made.
    const auto write_next = [&] {
        const std::size_t i = written % slots.size();
        workers.wait(i);
        if (!slots[i].compressed) return false;
        chunks.write(slots[i].result, slots[i].last);
        ++written;
        return true;
    };
    for (std::size_t stripe = 0; stripe < stripes; ++stripe) {
        // A slot's earlier stripe leaves before the slot takes the next one.
        if (stripe >= slots.size() && !write_next()) return {encode_end::out_of_memory};
        stripe_slot& slot = slots[stripe % slots.size()];
        if (stripe == 0) {
            std::fill_n(slot.rows.begin(), row_bytes, std::uint8_t{0});
        } else {
            const stripe_slot& before = slots[(stripe - 1) % slots.size()];
            std::copy_n(before.rows.begin() + static_cast<std::ptrdiff_t>(before.bytes), row_bytes,
                        slot.rows.begin());
        }
        const std::size_t wanted = std::size_t{plan_.rows_in(stripe)} * row_bytes;
        const pic::read_result read = pic::read_bytes(in, std::span(slot.rows).subspan(row_bytes, wanted));
        // The whole rows of a short picture still go into the file.
        slot.bytes = read.bytes / row_bytes * row_bytes;
        slot.first = stripe == 0;
        slot.last = read.bytes == wanted && stripe + 1 == stripes;
        workers.submit(stripe % slots.size());
        if (read.bytes < wanted) {
            while (written <= stripe)
                if (!write_next()) return {encode_end::out_of_memory};
            return {encode_end::input_short, read};
        }
    }
    while (written < stripes)
        if (!write_next()) return {encode_end::out_of_memory};
    out.write(png_file_end());
    return {encode_end::done};
}

}  // namespace companions::png_codec
