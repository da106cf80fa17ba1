#include "companions/jpeg/orient_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace companions {

namespace {

constexpr std::ptrdiff_t pixel = 3;

// A band of 64 rows writes runs of 192 bytes, three cache lines, into each
// row it reaches; the band itself stays within 1 MiB, a core's own cache on
// many machines, however wide the picture.
constexpr std::uint32_t most_band_rows = 64;
constexpr std::size_t most_band_bytes = std::size_t{1} << 20;
// The decoder gives its rows in groups of up to 16.
constexpr std::uint32_t decoder_rows = 16;

// A pixel moved as 4 bytes, one past it read and written too: unaligned word
// moves measured twice as fast as 3 bytes apart. Callers write the pixel
// after it next, and never read past the band.
void move_wide(std::uint8_t* to, const std::uint8_t* from)
{
    std::memcpy(to, from, 4);
}

void move_exact(std::uint8_t* to, const std::uint8_t* from)
{
    std::memcpy(to, from, 3);
}

// A row read backwards, for the left-right mirrors: shown pixel x is stored
// pixel width - 1 - x. Each wide move writes into pixel x + 1, made next.
void reverse_row(const std::uint8_t* from_last, std::uint8_t* to, std::ptrdiff_t width)
{
    // Stored pixel width - 1's word would take a byte past the row.
    move_exact(to, from_last);
    for (std::ptrdiff_t x = 1; x < width - 1; ++x) move_wide(to + x * pixel, from_last - x * pixel);
    move_exact(to + (width - 1) * pixel, from_last - (width - 1) * pixel);
}

// One shown row's run of a quarter turn: `count` pixels side by side, taken
// one from each band row, `step` bytes apart. The last is moved exactly, so
// that nothing past the run is written.
void place_run(const std::uint8_t* from, std::ptrdiff_t step, std::ptrdiff_t count, std::uint8_t* to)
{
    for (std::ptrdiff_t k = 0; k < count - 1; ++k, from += step, to += pixel) move_wide(to, from);
    move_exact(to, from);
}

void place_run_exact(const std::uint8_t* from, std::ptrdiff_t step, std::ptrdiff_t count, std::uint8_t* to)
{
    for (std::ptrdiff_t k = 0; k < count; ++k, from += step, to += pixel) move_exact(to, from);
}

// Each run is a few cache lines of a row of its own, a row's width past the
// last: asking for the lines of the run this many rows on, to be written,
// while this one is made took the turn from 3 to 7 GB/s on one core.
constexpr std::ptrdiff_t rows_ahead = 16;
constexpr std::ptrdiff_t cache_line = 64;

void prepare_run(const std::uint8_t* run, std::ptrdiff_t bytes)
{
    for (std::ptrdiff_t at = 0; at < bytes; at += cache_line) __builtin_prefetch(run + at, 1);
    __builtin_prefetch(run + bytes - 1, 1);
}

// A run reads a pixel from each of the band's rows: no prefetcher follows that
// many streams, and the band, though just decoded, was found to have left
// the core's own cache. Every 16 runs, 48 bytes of each row, asking for each
// row's line 32 pixels on took the turn in jpeg2pic from 28 to 16 ms a
// 6000 x 4000 picture.
constexpr std::ptrdiff_t runs_per_request = 16;
constexpr std::ptrdiff_t band_ahead = 32;

void prepare_band(const std::uint8_t* column, std::ptrdiff_t step, std::ptrdiff_t rows)
{
    for (std::ptrdiff_t j = 0; j < rows; ++j) __builtin_prefetch(column + j * step);
}

}  // namespace

std::uint32_t orient_band_rows(picture_size stored)
{
    const std::size_t row_bytes = std::max<std::size_t>(std::size_t{stored.width} * pixel, 1);
    const auto rows =
        static_cast<std::uint32_t>(std::clamp<std::size_t>(most_band_bytes / row_bytes, 1, most_band_rows));
    return rows >= decoder_rows ? rows / decoder_rows * decoder_rows : rows;
}

void orient_rows(std::span<const std::uint8_t> band, picture_size size, int orientation,
                 std::uint32_t first_row, std::uint32_t count, std::span<std::uint8_t> shown)
{
    if (count == 0) return;
    const auto width = static_cast<std::ptrdiff_t>(size.width);
    const auto height = static_cast<std::ptrdiff_t>(size.height);
    const std::ptrdiff_t stored_row = width * pixel;
    const auto first = static_cast<std::ptrdiff_t>(first_row);
    const auto rows = static_cast<std::ptrdiff_t>(count);
    const std::uint8_t* from = band.data();
    std::uint8_t* picture = shown.data();

    if (orientation >= 5 && orientation <= 8) {
        // Stored row r is shown column r (5, 8) or height - 1 - r (6, 7), and
        // its pixel x is in shown row x (5, 6) or width - 1 - x (7, 8). The
        // shown rows are written in order, each with the band's run.
        const std::ptrdiff_t shown_row = height * pixel;
        const bool columns_reversed = orientation == 6 || orientation == 7;
        const bool rows_reversed = orientation == 7 || orientation == 8;
        const std::ptrdiff_t first_column = columns_reversed ? height - first - rows : first;
        const std::ptrdiff_t step = columns_reversed ? -stored_row : stored_row;
        const std::uint8_t* run_start = columns_reversed ? from + (rows - 1) * stored_row : from;
        std::uint8_t* to = picture + first_column * pixel;
        for (std::ptrdiff_t y = 0; y < width; ++y, to += shown_row) {
            const std::ptrdiff_t x = rows_reversed ? width - 1 - y : y;
            if (y + rows_ahead < width) prepare_run(to + rows_ahead * shown_row, rows * pixel);
            if (y % runs_per_request == 0) {
                const std::ptrdiff_t ahead = rows_reversed ? x - band_ahead : x + band_ahead;
                if (ahead >= 0 && ahead < width) prepare_band(run_start + ahead * pixel, step, rows);
            }
            // The last stored pixel's word would read past the band.
            if (x == width - 1) {
                place_run_exact(run_start + x * pixel, step, rows, to);
            } else {
                place_run(run_start + x * pixel, step, rows, to);
            }
        }
        return;
    }
    // Stored row r is shown row r (1, 2) or height - 1 - r (3, 4), read
    // backwards for 2 and 3.
    const bool upside_down = orientation == 3 || orientation == 4;
    const bool mirrored = orientation == 2 || orientation == 3;
    for (std::ptrdiff_t r = 0; r < rows; ++r, from += stored_row) {
        const std::ptrdiff_t y = upside_down ? height - 1 - (first + r) : first + r;
        std::uint8_t* to = picture + y * stored_row;
        if (mirrored) {
            reverse_row(from + (width - 1) * pixel, to, width);
        } else {
            std::memcpy(to, from, static_cast<std::size_t>(stored_row));
        }
    }
}

}  // namespace companions
