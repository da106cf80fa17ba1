#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "companions/picscale/resample_weights.h"
#include "pic/kernel_forms.h"

// The resampling kernels: a source row through the horizontal weights into a
// row of exact sums (samples times weights, in units of 2^-24), and those rows
// through the vertical weights into bytes, rounded once, half up, at the end.
// All integer arithmetic, so every form gives the same bytes. The sums fit in
// 64 bits: a horizontal sum stays below 2^34 and a vertical one below 2^59.
//
// The horizontal pass, where most of the work is when shrinking, takes each
// weight apart as high * 2^12 + low with 0 <= low < 2^12: a sample times
// either half fits 16-bit lanes, two such products fit a 32-bit lane's sum, and
// the halves' sums join into the 64-bit one at the end of each pixel.
namespace companions {

inline constexpr std::size_t most_gathered_rows = 16;
inline constexpr int low_half_bits = 12;
inline constexpr std::uint32_t taps_per_group = 8;

// Two neighbouring output pixels, whose taps the kernels take side by side:
// both are padded with weights of 0 to the same number of groups of eight
// taps, each run moved left where it would pass the row's end, so that every
// group reads pixels of the row; only a row narrower than the groups is read
// in fewer taps.
struct pixel_pair {
    std::uint32_t first[2];  // each pixel's first source pixel
    std::uint32_t groups;
    std::uint32_t offset;  // where its groups start in `halves`
};

// One axis's weights as the horizontal kernels take them. A pair's group is
// the low halves of the first pixel's eight weights, those of the second, then
// their high halves the same way: one vector's lanes each.
struct split_axis {
    std::vector<pixel_pair> pairs;
    std::vector<std::int16_t> halves;
    std::size_t pixels = 0;
    std::uint32_t source = 0;  // the axis's length in source pixels

    std::size_t size() const { return pixels; }
};
// `source` is the axis's length in source pixels.
split_axis split_weights(const axis_weights& axis, std::uint32_t source);

// The horizontal pass for output pixels first_pixel to first_pixel +
// out.size() / channels - 1, from a whole source row.
using horizontal_sums_form = void (*)(const split_axis& horizontal, std::size_t first_pixel, int channels,
                                      std::span<const std::uint8_t> in, std::span<std::int64_t> out);
using vertical_bytes_form = void (*)(std::span<const std::int64_t* const> rows,
                                     std::span<const std::int32_t> weights, std::span<std::uint8_t> out);
using vertical_add_form = void (*)(std::span<std::int64_t> sums, std::span<const std::int64_t> row,
                                   std::int32_t weight);
using round_to_bytes_form = void (*)(std::span<const std::int64_t> sums, std::span<std::uint8_t> out);
// The vertical pass first, for shapes where it is the cheaper order: sums of
// source bytes, then the horizontal pass over those sums into bytes.
using vertical_add_bytes_form = void (*)(std::span<std::int64_t> sums, std::span<const std::uint8_t> row,
                                         std::int32_t weight);
using horizontal_bytes_form = void (*)(const axis_weights& horizontal, int channels,
                                       std::span<const std::int64_t> sums, std::span<std::uint8_t> out);

// The forms behind the kernels, so that tests can check each one.
void horizontal_sums_portable(const split_axis& horizontal, std::size_t first_pixel, int channels,
                              std::span<const std::uint8_t> in, std::span<std::int64_t> out);
void vertical_bytes_portable(std::span<const std::int64_t* const> rows, std::span<const std::int32_t> weights,
                             std::span<std::uint8_t> out);
// The same for samples x on: the wide forms' last samples, fewer than a vector.
void vertical_bytes_portable_from(std::size_t x, std::span<const std::int64_t* const> rows,
                                  std::span<const std::int32_t> weights, std::span<std::uint8_t> out);
void vertical_add_portable(std::span<std::int64_t> sums, std::span<const std::int64_t> row,
                           std::int32_t weight);
void round_to_bytes_portable(std::span<const std::int64_t> sums, std::span<std::uint8_t> out);
void vertical_add_bytes_portable(std::span<std::int64_t> sums, std::span<const std::uint8_t> row,
                                 std::int32_t weight);
void horizontal_bytes_portable(const axis_weights& horizontal, int channels, std::span<const std::int64_t> sums,
                               std::span<std::uint8_t> out);
#ifdef PICTOOLS_AVX2_FORMS
void horizontal_sums_avx2(const split_axis& horizontal, std::size_t first_pixel, int channels,
                          std::span<const std::uint8_t> in, std::span<std::int64_t> out);
void vertical_bytes_avx2(std::span<const std::int64_t* const> rows, std::span<const std::int32_t> weights,
                         std::span<std::uint8_t> out);
void vertical_add_avx2(std::span<std::int64_t> sums, std::span<const std::int64_t> row, std::int32_t weight);
void round_to_bytes_avx2(std::span<const std::int64_t> sums, std::span<std::uint8_t> out);
void vertical_bytes_avx512(std::span<const std::int64_t* const> rows, std::span<const std::int32_t> weights,
                           std::span<std::uint8_t> out);
void vertical_add_avx512(std::span<std::int64_t> sums, std::span<const std::int64_t> row, std::int32_t weight);
void round_to_bytes_avx512(std::span<const std::int64_t> sums, std::span<std::uint8_t> out);
#endif

// out[i * channels + c] = sum over k of in[(first[i] + k) * channels + c] * weight[i][k].
extern const pic::kernel<horizontal_sums_form> horizontal_sums;
// out[x] = round(sum over k of rows[k][x] * weights[k] / 2^48), held to 0..255;
// at most most_gathered_rows rows.
extern const pic::kernel<vertical_bytes_form> vertical_bytes;
// sums[x] += row[x] * weight.
extern const pic::kernel<vertical_add_form> vertical_add;
// out[x] = round(sums[x] / 2^48), held to 0..255.
extern const pic::kernel<round_to_bytes_form> round_to_bytes;
// sums[x] += row[x] * weight, for bytes.
extern const pic::kernel<vertical_add_bytes_form> vertical_add_bytes;
// out[i * channels + c] = round(sum over k of sums[(first[i] + k) * channels + c] * weight[i][k] / 2^48).
extern const pic::kernel<horizontal_bytes_form> horizontal_bytes;

}  // namespace companions
