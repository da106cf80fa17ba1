#include "companions/png/png_stripes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace companions::png_codec {

namespace {

// Filtered rows go to deflate in blocks of about this many bytes: few calls
// for narrow pictures, and a block small enough to stay in cache.
constexpr std::size_t filtered_block_bytes = std::size_t{1} << 16;
// A sync flush's empty stored block, with room to spare.
constexpr std::size_t flush_marker_bytes = 16;
constexpr std::uint8_t idat_type[4] = {'I', 'D', 'A', 'T'};

}  // namespace

std::uint32_t stripe_plan::rows_in(std::size_t stripe) const
{
    return std::min(rows_per_stripe, height - first_row(stripe));
}

stripe_plan plan_stripes(std::uint32_t width, std::uint32_t height, std::size_t bytes_per_pixel)
{
    const std::size_t row_bytes = std::size_t{width} * bytes_per_pixel;
    const std::size_t rows = std::max<std::size_t>(1, stripe_target_bytes / row_bytes);
    return {row_bytes, height, static_cast<std::uint32_t>(std::min<std::size_t>(rows, height))};
}

namespace {

// Of the byte a pixel to the left (a), the one above (b) and the one above
// that (c), the nearest to a + b - c, ties going to a, then b.
std::uint8_t paeth_predictor(int a, int b, int c)
{
    const int estimate = a + b - c;
    const int to_a = std::abs(estimate - a);
    const int to_b = std::abs(estimate - b);
    const int to_c = std::abs(estimate - c);
    if (to_a <= to_b && to_a <= to_c) return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(to_b <= to_c ? b : c);
}

// Each byte less its prediction from the bytes before it and above it, which
// are zero before the row's start.
template <typename Predict>
void subtract_predictions(std::span<const std::uint8_t> prior, std::span<const std::uint8_t> row,
                          std::size_t bytes_per_pixel, std::uint8_t* out, Predict predict)
{
    const std::size_t lead = std::min(bytes_per_pixel, row.size());
    for (std::size_t i = 0; i < lead; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - predict(0, prior[i], 0));
    for (std::size_t i = lead; i < row.size(); ++i)
        out[i] = static_cast<std::uint8_t>(
            row[i] - predict(row[i - bytes_per_pixel], prior[i], prior[i - bytes_per_pixel]));
}

void apply_filter(row_filter filter, std::span<const std::uint8_t> prior, std::span<const std::uint8_t> row,
                  std::size_t bytes_per_pixel, std::uint8_t* out)
{
    switch (filter) {
        case row_filter::sub:
            subtract_predictions(prior, row, bytes_per_pixel, out, [](int a, int, int) { return a; });
            return;
        case row_filter::up:
            for (std::size_t i = 0; i < row.size(); ++i)
                out[i] = static_cast<std::uint8_t>(row[i] - prior[i]);
            return;
        case row_filter::average:
            // Written out, so that the compiler vectorises the default's loop.
            for (std::size_t i = 0; i < std::min(bytes_per_pixel, row.size()); ++i)
                out[i] = static_cast<std::uint8_t>(row[i] - (prior[i] >> 1));
            for (std::size_t i = bytes_per_pixel; i < row.size(); ++i)
                out[i] = static_cast<std::uint8_t>(row[i] - ((row[i - bytes_per_pixel] + prior[i]) >> 1));
            return;
        case row_filter::paeth:
            subtract_predictions(prior, row, bytes_per_pixel, out, paeth_predictor);
            return;
        case row_filter::none:
        case row_filter::adaptive:
            break;
    }
    std::memcpy(out, row.data(), row.size());
}

// The bytes taken as signed, summed in magnitude: libpng's measure of a filtered row.
std::uint64_t signed_magnitude(const std::uint8_t* bytes, std::size_t count)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
    return sum;
}

}  // namespace

void filter_row(row_filter filter, std::span<const std::uint8_t> prior, std::span<const std::uint8_t> row,
                std::size_t bytes_per_pixel, std::span<std::uint8_t> filtered)
{
    std::uint8_t* out = filtered.data() + 1;
    if (filter == row_filter::adaptive) {
        // Each filter in turn into the row's place, the best so far kept at
        // its type; the earlier filter wins a tie.
        row_filter best = row_filter::none;
        std::uint64_t best_sum = signed_magnitude(row.data(), row.size());
        for (row_filter candidate :
             {row_filter::sub, row_filter::up, row_filter::average, row_filter::paeth}) {
            apply_filter(candidate, prior, row, bytes_per_pixel, out);
            const std::uint64_t sum = signed_magnitude(out, row.size());
            if (sum < best_sum) {
                best = candidate;
                best_sum = sum;
            }
        }
        filter = best;
    }
    filtered[0] = static_cast<std::uint8_t>(filter);
    apply_filter(filter, prior, row, bytes_per_pixel, out);
}

stripe_compressor::stripe_compressor(const compression_settings& settings) : settings_(settings)
{
    ready_ = deflateInit2(&stream_, settings.zlib_level, Z_DEFLATED, -15, 8, settings.zlib_strategy) == Z_OK;
}

stripe_compressor::~stripe_compressor()
{
    if (ready_) deflateEnd(&stream_);
}

namespace {

std::size_t block_rows_of(std::size_t row_bytes)
{
    return std::max<std::size_t>(1, filtered_block_bytes / (row_bytes + 1));
}

}  // namespace

void stripe_compressor::make_room(std::size_t rows, std::size_t row_bytes, compressed_stripe& out)
{
    filtered_.reserve(block_rows_of(row_bytes) * (row_bytes + 1));
    out.data.reserve(sizeof zlib_header + deflateBound(&stream_, static_cast<uLong>(rows * (row_bytes + 1))) +
                     flush_marker_bytes);
}

bool stripe_compressor::compress(std::span<const std::uint8_t> prior, std::span<const std::uint8_t> rows,
                                 std::size_t row_bytes, bool first, bool last, compressed_stripe& out)
{
    if (!ready_ || deflateReset(&stream_) != Z_OK) return false;
    const std::size_t count = rows.size() / row_bytes;
    const std::size_t filtered_row_bytes = row_bytes + 1;
    const std::size_t block_rows = block_rows_of(row_bytes);
    filtered_.resize(block_rows * filtered_row_bytes);

    const std::size_t header = first ? sizeof zlib_header : 0;
    out.data.resize(header + deflateBound(&stream_, static_cast<uLong>(count * filtered_row_bytes)) +
                    flush_marker_bytes);
    std::memcpy(out.data.data(), zlib_header, header);
    stream_.next_out = out.data.data() + header;
    stream_.avail_out = static_cast<uInt>(out.data.size() - header);
    out.adler = 1;
    out.filtered_bytes = count * filtered_row_bytes;

    const std::uint8_t* above = prior.data();
    for (std::size_t y = 0; y < count;) {
        const std::size_t block = std::min(block_rows, count - y);
        for (std::size_t i = 0; i < block; ++i, ++y) {
            const std::uint8_t* row = rows.data() + y * row_bytes;
            filter_row(settings_.filter, {above, row_bytes}, {row, row_bytes}, settings_.bytes_per_pixel,
                       std::span(filtered_).subspan(i * filtered_row_bytes, filtered_row_bytes));
            above = row;
        }
        const std::size_t bytes = block * filtered_row_bytes;
        out.adler =
            static_cast<std::uint32_t>(adler32(out.adler, filtered_.data(), static_cast<uInt>(bytes)));
        stream_.next_in = filtered_.data();
        stream_.avail_in = static_cast<uInt>(bytes);
        const int flush = y < count ? Z_NO_FLUSH : (last ? Z_FINISH : Z_SYNC_FLUSH);
        // The bound holds the whole stripe, so one call takes every block.
        const int result = deflate(&stream_, flush);
        if (result == Z_STREAM_ERROR || stream_.avail_in != 0 ||
            (flush == Z_FINISH && result != Z_STREAM_END))
            return false;
    }
    if (count == 0 && deflate(&stream_, last ? Z_FINISH : Z_SYNC_FLUSH) == Z_STREAM_ERROR) return false;
    out.data.resize(out.data.size() - stream_.avail_out);
    out.crc = static_cast<std::uint32_t>(
        crc32(crc32(0, idat_type, sizeof idat_type), out.data.data(), static_cast<uInt>(out.data.size())));
    return true;
}

}  // namespace companions::png_codec
