/*
 * Computes the resampling kernels in portable form and sends each public call to the form chosen
 * for this process. A source row first becomes a row of exact 64-bit sums. Those rows are then
 * combined either all at once by vertical_bytes, or one by one through vertical_add with
 * round_to_bytes at the end. Both ways round only once, after the last addition, so they give the
 * same bytes.
 */
#include "companions/resample_kernel.h"

#include <algorithm>
#include <cstddef>

namespace companions {

namespace {

// The horizontal and the vertical weights each bring a factor of 2^24, so a finished sum is in
// units of 2^-48.
constexpr int sum_shift = 2 * weight_bits;
constexpr std::int64_t sum_half = std::int64_t{1} << (sum_shift - 1);

std::uint8_t rounded_byte(std::int64_t sum)
{
    // Adding half before the shift rounds half up: 100.5 becomes 101. Filters with negative
    // weights can overshoot the range, and without the clamp a result of 260 would wrap to 4 in
    // the cast.
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>((sum + sum_half) >> sum_shift, 0, 255));
}

template <int channels>
void horizontal_portable(const axis_weights& horizontal, const std::uint8_t* in, std::int64_t* out)
{
    for (std::size_t i = 0; i < horizontal.size(); ++i) {
        // `first` counts pixels, not bytes: source pixel 10 of an RGB row starts at byte 30.
        const std::uint8_t* source = in + std::size_t{horizontal.first[i]} * channels;
        const std::int32_t* weights = horizontal.weights.data() + horizontal.offset[i];
        const std::uint32_t taps = horizontal.count[i];
        std::int64_t sums[channels] = {};
        for (std::uint32_t k = 0; k < taps; ++k) {
            // Widened before multiplying, since 255 * 2^24 does not fit in a signed 32-bit
            // integer.
            for (int c = 0; c < channels; ++c) sums[c] += std::int64_t{source[k * channels + c]} * weights[k];
        }
        for (int c = 0; c < channels; ++c) out[i * channels + c] = sums[c];
    }
}

void horizontal_sums_portable(const axis_weights& horizontal, int channels, std::span<const std::uint8_t> in,
                              std::span<std::int64_t> out)
{
    // Any count other than 1 is handled as three channels, so callers must pass 1 or 3.
    if (channels == 1) {
        horizontal_portable<1>(horizontal, in.data(), out.data());
    } else {
        horizontal_portable<3>(horizontal, in.data(), out.data());
    }
}

void vertical_bytes_portable(std::span<const std::int64_t* const> rows, std::span<const std::int32_t> weights,
                             std::span<std::uint8_t> out)
{
    for (std::size_t x = 0; x < out.size(); ++x) {
        std::int64_t sum = 0;
        // Each row needs a weight at the same index and at least out.size() sums; neither is
        // checked.
        for (std::size_t k = 0; k < rows.size(); ++k) sum += rows[k][x] * weights[k];
        out[x] = rounded_byte(sum);
    }
}

void vertical_add_portable(std::span<std::int64_t> sums, std::span<const std::int64_t> row,
                           std::int32_t weight)
{
    // The caller clears `sums` before the first row of an output row, as this only adds.
    for (std::size_t x = 0; x < sums.size(); ++x) sums[x] += row[x] * weight;
}

void round_to_bytes_portable(std::span<const std::int64_t> sums, std::span<std::uint8_t> out)
{
    for (std::size_t x = 0; x < out.size(); ++x) out[x] = rounded_byte(sums[x]);
}

}  // namespace

const resample_forms portable_resample{horizontal_sums_portable, vertical_bytes_portable,
                                       vertical_add_portable, round_to_bytes_portable};

const pic::kernel_forms<resample_form> resample_kernel_forms{&portable_resample,
                                                             PICTOOLS_AVX2_FORM(&avx2_resample)};

namespace {

const resample_forms& chosen()
{
    // Chosen on the first call and kept; the language makes this initialisation safe when several
    // threads arrive at once.
    static const resample_form form = pic::chosen_form(resample_kernel_forms);
    return *form;
}

}  // namespace

void horizontal_sums(const axis_weights& horizontal, int channels, std::span<const std::uint8_t> in,
                     std::span<std::int64_t> out)
{
    chosen().horizontal_sums(horizontal, channels, in, out);
}

void vertical_bytes(std::span<const std::int64_t* const> rows, std::span<const std::int32_t> weights,
                    std::span<std::uint8_t> out)
{
    chosen().vertical_bytes(rows, weights, out);
}

void vertical_add(std::span<std::int64_t> sums, std::span<const std::int64_t> row, std::int32_t weight)
{
    chosen().vertical_add(sums, row, weight);
}

void round_to_bytes(std::span<const std::int64_t> sums, std::span<std::uint8_t> out)
{
    chosen().round_to_bytes(sums, out);
}

}  // namespace companions
