#include "companions/jpeg/orient_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace companions {

namespace {

constexpr std::ptrdiff_t pixel = 3;

// 64 rows make each stored row's run 192 bytes, three whole cache lines; the
// band stays within 1 MiB (the output's room grows to it) for wide pictures.
constexpr std::uint32_t most_band_rows = 64;
constexpr std::size_t most_band_bytes = std::size_t{1} << 20;

// A pixel moved as 4 bytes, one past it read and written too: unaligned word
// moves measured twice as fast as 3 bytes apart. Callers overwrite the byte
// written past it later and never read past the picture.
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

// A quarter turn's band of `count` rows, the first taking stored column
// first_column: for each shown pixel x, the band's pixels lie side by side in
// one stored row (x, or the x-th from the bottom unless `top_down`), going
// right when `rightwards` and left otherwise. They are written down the band's
// rows, x after x, so that each wide move's extra byte lands in pixel x + 1 of
// the same row, made next.
void turn_band(const std::uint8_t* stored, std::ptrdiff_t stored_width, std::ptrdiff_t shown_width,
               std::ptrdiff_t first_column, bool rightwards, bool top_down, std::ptrdiff_t count,
               std::uint8_t* rows)
{
    const std::ptrdiff_t stored_row = stored_width * pixel;
    const std::ptrdiff_t shown_row = shown_width * pixel;
    const std::ptrdiff_t along = rightwards ? pixel : -pixel;
    for (std::ptrdiff_t x = 0; x < shown_width; ++x) {
        const std::ptrdiff_t row = top_down ? x : shown_width - 1 - x;
        const std::uint8_t* from = stored + row * stored_row + first_column * pixel;
        std::uint8_t* to = rows + x * pixel;
        if (x == shown_width - 1) {
            for (std::ptrdiff_t j = 0; j < count; ++j) move_exact(to + j * shown_row, from + j * along);
        } else if (rightwards) {
            // The last pixel's word would read the pixel after the band's run,
            // which may lie past the picture.
            for (std::ptrdiff_t j = 0; j < count - 1; ++j) move_wide(to + j * shown_row, from + j * along);
            move_exact(to + (count - 1) * shown_row, from + (count - 1) * along);
        } else {
            move_exact(to, from);
            for (std::ptrdiff_t j = 1; j < count; ++j) move_wide(to + j * shown_row, from + j * along);
        }
    }
}

}  // namespace

std::uint32_t orient_band_rows(picture_size shown)
{
    const std::size_t row_bytes = std::max<std::size_t>(std::size_t{shown.width} * pixel, 1);
    return static_cast<std::uint32_t>(
        std::clamp<std::size_t>(most_band_bytes / row_bytes, 1, most_band_rows));
}

void orient_rows(std::span<const std::uint8_t> stored, picture_size size, int orientation,
                 std::uint32_t first_row, std::uint32_t count, std::span<std::uint8_t> rows)
{
    if (count == 0) return;
    const auto width = static_cast<std::ptrdiff_t>(size.width);
    const auto height = static_cast<std::ptrdiff_t>(size.height);
    const std::ptrdiff_t stored_row = width * pixel;
    const auto first = static_cast<std::ptrdiff_t>(first_row);
    const auto rows_made = static_cast<std::ptrdiff_t>(count);
    const std::uint8_t* picture = stored.data();
    std::uint8_t* out = rows.data();

    if (orientation >= 5 && orientation <= 8) {
        // Shown row y is stored column y (5, 6) or width - 1 - y (7, 8); its
        // pixel x is stored row x (5, 8) or height - 1 - x (6, 7).
        const bool rightwards = orientation == 5 || orientation == 6;
        const bool top_down = orientation == 5 || orientation == 8;
        const std::ptrdiff_t column = rightwards ? first : width - 1 - first;
        const std::uint32_t band = orient_band_rows(oriented_size(size, orientation));
        for (std::ptrdiff_t done = 0; done < rows_made; done += band) {
            const std::ptrdiff_t part = std::min<std::ptrdiff_t>(band, rows_made - done);
            const std::ptrdiff_t band_column = rightwards ? column + done : column - done;
            turn_band(picture, width, height, band_column, rightwards, top_down, part,
                      out + done * height * pixel);
        }
        return;
    }
    // Shown row y is stored row y (1, 2) or height - 1 - y (3, 4), read
    // backwards for 2 and 3.
    const bool upside_down = orientation == 3 || orientation == 4;
    const bool mirrored = orientation == 2 || orientation == 3;
    for (std::ptrdiff_t r = 0; r < rows_made; ++r) {
        const std::ptrdiff_t y = upside_down ? height - 1 - (first + r) : first + r;
        const std::uint8_t* from = picture + y * stored_row;
        std::uint8_t* to = out + r * stored_row;
        if (mirrored) {
            reverse_row(from + (width - 1) * pixel, to, width);
        } else {
            std::memcpy(to, from, static_cast<std::size_t>(stored_row));
        }
    }
}

}  // namespace companions
