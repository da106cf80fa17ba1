#include "companions/png/png_single_stream.h"

#include <algorithm>

#include "companions/png/png_chunks.h"

namespace companions::png_codec {

namespace {

constexpr std::size_t chunk_data_bytes = 8192;
constexpr int widest_window_bits = 15;
constexpr int zlib_memory_level = 8;
// Above this many bytes of image data the window stays at its widest.
constexpr std::uint64_t small_image_bytes = 16384;
// What deflate keeps ahead of the data it matches, beyond the data itself.
constexpr std::uint64_t window_lookahead_bytes = 262;

// The narrowest window that holds the image data and deflate's lookahead.
int window_bits_for(std::uint64_t image_bytes)
{
    int bits = widest_window_bits;
    if (image_bytes <= small_image_bytes) {
        for (std::uint64_t half = std::uint64_t{1} << (bits - 1);
             image_bytes + window_lookahead_bytes <= half; half >>= 1)
            --bits;
    }
    return bits;
}

// The window the zlib header tells a reader to keep, narrowed again to the
// image data alone, with the header's check bits made anew.
void narrow_header_window(std::span<std::uint8_t> header, std::uint64_t image_bytes)
{
    const unsigned deflate_method = 8;
    if (image_bytes > small_image_bytes || (header[0] & 0x0f) != deflate_method || (header[0] >> 4) > 7)
        return;
    unsigned window_field = header[0] >> 4;
    std::uint64_t half = std::uint64_t{1} << (window_field + 7);
    if (image_bytes > half) return;
    do {
        half >>= 1;
        --window_field;
    } while (window_field > 0 && image_bytes <= half);
    const unsigned method_byte = window_field << 4 | deflate_method;
    unsigned flags = header[1] & 0xe0u;
    flags += 0x1f - ((method_byte << 8) + flags) % 0x1f;
    header[0] = static_cast<std::uint8_t>(method_byte);
    header[1] = static_cast<std::uint8_t>(flags);
}

}  // namespace

single_stream::single_stream(const compression_settings& settings, std::size_t row_bytes,
                             std::uint32_t height)
    : settings_(settings),
      row_bytes_(row_bytes),
      image_bytes_(std::uint64_t{height} * (row_bytes + 1)),
      prior_(row_bytes),
      filtered_(row_bytes + 1),
      chunk_data_(chunk_data_bytes)
{
    // A row alone, or a column, has no neighbour to filter against.
    if (height == 1 || row_bytes == settings.bytes_per_pixel) settings_.filter = row_filter::none;
    ready_ = deflateInit2(&stream_, settings.zlib_level, Z_DEFLATED, window_bits_for(image_bytes_),
                          zlib_memory_level, settings.zlib_strategy) == Z_OK;
    stream_.next_out = chunk_data_.data();
    stream_.avail_out = static_cast<uInt>(chunk_data_.size());
}

single_stream::~single_stream()
{
    if (ready_) deflateEnd(&stream_);
}

bool single_stream::add_rows(std::span<const std::uint8_t> rows)
{
    for (std::size_t at = 0; at + row_bytes_ <= rows.size(); at += row_bytes_) {
        const std::span row = rows.subspan(at, row_bytes_);
        filter_row(settings_.filter, prior_, row, settings_.bytes_per_pixel, filtered_);
        std::copy(row.begin(), row.end(), prior_.begin());
        if (!compress(filtered_, Z_NO_FLUSH)) return false;
    }
    return true;
}

bool single_stream::finish()
{
    return compress({}, Z_FINISH);
}

// A chunk closes each time the chunk's data fills, and once more at the end.
bool single_stream::compress(std::span<const std::uint8_t> bytes, int flush)
{
    if (!ready_) return false;
    stream_.next_in = const_cast<Bytef*>(bytes.data());
    stream_.avail_in = static_cast<uInt>(bytes.size());
    for (;;) {
        const int result = deflate(&stream_, flush);
        if (stream_.avail_out == 0) {
            close_chunk();
            if (result == Z_OK && (flush != Z_NO_FLUSH || stream_.avail_in != 0)) continue;
        }
        if (result == Z_STREAM_END && flush == Z_FINISH) {
            if (stream_.avail_out != chunk_data_.size()) close_chunk();
            return true;
        }
        if (result != Z_OK || flush == Z_FINISH) return false;
        if (stream_.avail_in == 0) return true;
    }
}

void single_stream::close_chunk()
{
    const std::span data = std::span(chunk_data_).first(chunk_data_.size() - stream_.avail_out);
    if (!chunk_closed_) narrow_header_window(data.first(2), image_bytes_);
    chunk_closed_ = true;
    append_idat_chunk(chunks_, data);
    stream_.next_out = chunk_data_.data();
    stream_.avail_out = static_cast<uInt>(chunk_data_.size());
}

}  // namespace companions::png_codec
