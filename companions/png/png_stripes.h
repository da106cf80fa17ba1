#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A PNG's image data made in stripes of rows side by side: each stripe is
// filtered and compressed apart as raw deflate ended on a byte boundary, and
// the stripes joined in order are one zlib stream. Nothing here does I/O.
namespace companions::png_codec {

// Rows are cut into stripes of about this many bytes: the picture's size alone
// decides, so a file's bytes never depend on the threads that made it.
inline constexpr std::size_t stripe_target_bytes = std::size_t{1} << 18;

struct stripe_plan {
    std::size_t row_bytes;
    std::uint32_t height;
    std::uint32_t rows_per_stripe;

    std::size_t count() const { return (height + std::size_t{rows_per_stripe} - 1) / rows_per_stripe; }
    std::uint32_t first_row(std::size_t stripe) const
    {
        return static_cast<std::uint32_t>(stripe * rows_per_stripe);
    }
    std::uint32_t rows_in(std::size_t stripe) const;
};
stripe_plan plan_stripes(std::uint32_t width, std::uint32_t height, std::size_t bytes_per_pixel);

// The five filters by their type in the file, and `adaptive`, which is none
// of them: for each row the one whose bytes, taken as signed, sum smallest in
// magnitude, the measure libpng chooses by, the earlier of two equal.
enum class row_filter : std::uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4, adaptive = 5 };

// One row as the file holds it: the filter's type, then `row` filtered against
// `prior` (the row above, all zero above the first). `filtered` holds 1 +
// row.size() bytes.
void filter_row(row_filter filter, std::span<const std::uint8_t> prior, std::span<const std::uint8_t> row,
                std::size_t bytes_per_pixel, std::span<std::uint8_t> filtered);

// The two bytes that open the zlib stream: deflate, a 32 KiB window.
inline constexpr std::uint8_t zlib_header[2] = {0x78, 0x01};

// A stripe as it goes into its IDAT chunk.
struct compressed_stripe {
    std::vector<std::uint8_t> data;  // the zlib header first in the first stripe
    std::uint32_t crc = 0;           // of the chunk's type and `data`
    std::uint32_t adler = 1;         // of the filtered rows
    std::size_t filtered_bytes = 0;
};

// How the rows are filtered and compressed, whichever way the image data is laid out.
struct compression_settings {
    int zlib_level;
    int zlib_strategy;
    row_filter filter;
    std::size_t bytes_per_pixel;
};

// A deflate stream of its own for one thread, used for stripe after stripe.
class stripe_compressor {
   public:
    explicit stripe_compressor(const compression_settings& settings);
    ~stripe_compressor();
    stripe_compressor(const stripe_compressor&) = delete;
    stripe_compressor& operator=(const stripe_compressor&) = delete;

    // `rows` are whole rows of row_bytes; `prior` is the row above the first.
    // The first stripe opens the zlib stream, and the last ends the deflate
    // data (its Adler-32 comes after, from every stripe's). False when zlib
    // runs out of memory.
    bool compress(std::span<const std::uint8_t> prior, std::span<const std::uint8_t> rows,
                  std::size_t row_bytes, bool first, bool last, compressed_stripe& out);
    // Makes, ahead, the room that compress takes for stripes of up to `rows`
    // rows, its own and that of `out`, so that a helper allocates nothing:
    // memory that runs short shows here, where fewer helpers can be taken.
    void make_room(std::size_t rows, std::size_t row_bytes, compressed_stripe& out);

   private:
    compression_settings settings_;
    z_stream stream_{};
    bool ready_ = false;
    std::vector<std::uint8_t> filtered_;
};

}  // namespace companions::png_codec
