#pragma once

#include <cstdint>
#include <span>

#include "companions/picscale/resample_weights.h"
#include "pic/kernel_forms.h"

// The resampling kernels: a source row through the horizontal weights into a
// row of exact sums (samples times weights, in units of 2^-24), and those rows
// through the vertical weights into bytes, rounded once, half up, at the end.
// All integer arithmetic, so every form gives the same bytes. The sums fit in
// 64 bits: a horizontal sum stays below 2^34 and a vertical one below 2^59.
namespace companions {

inline constexpr std::size_t most_gathered_rows = 16;

using horizontal_sums_form = void (*)(const axis_weights& horizontal, int channels,
                                      std::span<const std::uint8_t> in, std::span<std::int64_t> out);
using vertical_bytes_form = void (*)(std::span<const std::int64_t* const> rows,
                                     std::span<const std::int32_t> weights, std::span<std::uint8_t> out);
using vertical_add_form = void (*)(std::span<std::int64_t> sums, std::span<const std::int64_t> row,
                                   std::int32_t weight);
using round_to_bytes_form = void (*)(std::span<const std::int64_t> sums, std::span<std::uint8_t> out);

// The forms behind the kernels, so that tests can check each one.
void horizontal_sums_portable(const axis_weights& horizontal, int channels, std::span<const std::uint8_t> in,
                              std::span<std::int64_t> out);
void vertical_bytes_portable(std::span<const std::int64_t* const> rows, std::span<const std::int32_t> weights,
                             std::span<std::uint8_t> out);
void vertical_add_portable(std::span<std::int64_t> sums, std::span<const std::int64_t> row,
                           std::int32_t weight);
void round_to_bytes_portable(std::span<const std::int64_t> sums, std::span<std::uint8_t> out);
#ifdef PICTOOLS_AVX2_FORMS
void horizontal_sums_avx2(const axis_weights& horizontal, int channels, std::span<const std::uint8_t> in,
                          std::span<std::int64_t> out);
void vertical_bytes_avx2(std::span<const std::int64_t* const> rows, std::span<const std::int32_t> weights,
                         std::span<std::uint8_t> out);
void vertical_add_avx2(std::span<std::int64_t> sums, std::span<const std::int64_t> row, std::int32_t weight);
void round_to_bytes_avx2(std::span<const std::int64_t> sums, std::span<std::uint8_t> out);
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

}  // namespace companions
