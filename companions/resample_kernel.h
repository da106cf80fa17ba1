#pragma once

#include <cstdint>
#include <span>

#include "companions/resample_weights.h"
#include "pic/kernel_forms.h"

// The resampling kernels: a source row through the horizontal weights into a
// row of exact sums (samples times weights, in units of 2^-24), and those rows
// through the vertical weights into bytes, rounded once, half up, at the end.
// All integer arithmetic, so every form gives the same bytes. The sums fit in
// 64 bits: a horizontal sum stays below 2^34 and a vertical one below 2^59.
namespace companions {

// out[i * channels + c] = sum over k of in[(first[i] + k) * channels + c] * weight[i][k].
void horizontal_sums(const axis_weights& horizontal, int channels, std::span<const std::uint8_t> in,
                     std::span<std::int64_t> out);

// out[x] = round(sum over k of rows[k][x] * weights[k] / 2^48), held to 0..255;
// at most 16 rows.
void vertical_bytes(std::span<const std::int64_t* const> rows, std::span<const std::int32_t> weights,
                    std::span<std::uint8_t> out);

// sums[x] += row[x] * weight.
void vertical_add(std::span<std::int64_t> sums, std::span<const std::int64_t> row, std::int32_t weight);
// out[x] = round(sums[x] / 2^48), held to 0..255.
void round_to_bytes(std::span<const std::int64_t> sums, std::span<std::uint8_t> out);

inline constexpr std::size_t most_gathered_rows = 16;

struct resample_forms {
    void (*horizontal_sums)(const axis_weights&, int, std::span<const std::uint8_t>, std::span<std::int64_t>);
    void (*vertical_bytes)(std::span<const std::int64_t* const>, std::span<const std::int32_t>,
                           std::span<std::uint8_t>);
    void (*vertical_add)(std::span<std::int64_t>, std::span<const std::int64_t>, std::int32_t);
    void (*round_to_bytes)(std::span<const std::int64_t>, std::span<std::uint8_t>);
};
using resample_form = const resample_forms*;

extern const resample_forms portable_resample;
#ifdef PICTOOLS_AVX2_FORMS
extern const resample_forms avx2_resample;
#endif
// The forms behind the functions above, so that tests can check each one.
extern const pic::kernel_forms<resample_form> resample_kernel_forms;

}  // namespace companions
