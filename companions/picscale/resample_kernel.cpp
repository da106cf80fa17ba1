#include "companions/picscale/resample_kernel.h"

#include <algorithm>
#include <cstddef>

namespace companions {

namespace {

constexpr int sum_shift = 2 * weight_bits;
constexpr std::int64_t sum_half = std::int64_t{1} << (sum_shift - 1);
constexpr std::int32_t low_mask = (1 << low_half_bits) - 1;
// Taps summed in 32-bit lanes before they join the 64-bit sum: 2048 products
// of a sample and a low half stay below 2^31, as do those of the high halves.
constexpr std::uint32_t chunk_taps = 2048;

std::uint8_t rounded_byte(std::int64_t sum)
{
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>((sum + sum_half) >> sum_shift, 0, 255));
}

template <int channels>
void horizontal_portable(const split_axis& horizontal, std::size_t first_pixel, const std::uint8_t* in,
                         std::int64_t* out, std::size_t pixels)
{
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::size_t i = first_pixel + p;
        const std::uint8_t* source = in + std::size_t{horizontal.first[i]} * channels;
        const std::int16_t* halves = horizontal.halves.data() + horizontal.offset[i];
        const std::uint32_t taps = horizontal.count[i];
        std::int64_t sums[channels] = {};
        for (std::uint32_t start = 0; start < taps; start += chunk_taps) {
            const std::uint32_t end = std::min(taps, start + chunk_taps);
            std::int32_t low[channels] = {};
            std::int32_t high[channels] = {};
            std::uint32_t k = start;
            // Whole quads: four low halves, then four high ones.
            for (; k + taps_per_quad <= end; k += taps_per_quad) {
                const std::int16_t* quad = halves + k * 2;
                for (std::uint32_t t = 0; t < taps_per_quad; ++t) {
                    for (int c = 0; c < channels; ++c) {
                        const std::int32_t sample = source[(k + t) * channels + c];
                        low[c] += sample * quad[t];
                        high[c] += sample * quad[taps_per_quad + t];
                    }
                }
            }
            for (; k < end; ++k) {
                const std::int16_t* quad = halves + k / taps_per_quad * 2 * taps_per_quad;
                for (int c = 0; c < channels; ++c) {
                    const std::int32_t sample = source[k * channels + c];
                    low[c] += sample * quad[k % taps_per_quad];
                    high[c] += sample * quad[taps_per_quad + k % taps_per_quad];
                }
            }
            for (int c = 0; c < channels; ++c)
                sums[c] += std::int64_t{high[c]} * (std::int64_t{1} << low_half_bits) + low[c];
        }
        for (int c = 0; c < channels; ++c) out[p * channels + c] = sums[c];
    }
}

template <int channels>
void horizontal_bytes_of(const axis_weights& horizontal, const std::int64_t* sums, std::uint8_t* out)
{
    for (std::size_t i = 0; i < horizontal.size(); ++i) {
        const std::int64_t* source = sums + std::size_t{horizontal.first[i]} * channels;
        const std::int32_t* weights = horizontal.weights.data() + horizontal.offset[i];
        std::int64_t total[channels] = {};
        for (std::uint32_t k = 0; k < horizontal.count[i]; ++k) {
            for (int c = 0; c < channels; ++c) total[c] += source[k * channels + c] * weights[k];
        }
        for (int c = 0; c < channels; ++c) out[i * channels + c] = rounded_byte(total[c]);
    }
}

}  // namespace

split_axis split_weights(const axis_weights& axis, std::uint32_t source)
{
    split_axis split;
    split.first.resize(axis.size());
    split.quads.resize(axis.size());
    split.count.resize(axis.size());
    split.offset.resize(axis.size());
    std::size_t halves = 0;
    for (std::size_t i = 0; i < axis.size(); ++i)
        halves += (axis.count[i] + taps_per_quad - 1) / taps_per_quad * 2 * taps_per_quad;
    split.halves.reserve(halves);
    for (std::size_t i = 0; i < axis.size(); ++i) {
        const std::uint32_t taps = axis.count[i];
        const std::uint32_t quads = (taps + taps_per_quad - 1) / taps_per_quad;
        const std::uint32_t padded = quads * taps_per_quad;
        const std::uint32_t first = std::min(axis.first[i], source >= padded ? source - padded : 0);
        const std::uint32_t lead = axis.first[i] - first;  // the weights of 0 before the taps
        split.first[i] = first;
        split.quads[i] = quads;
        split.count[i] = std::min(padded, source - first);
        split.offset[i] = static_cast<std::uint32_t>(split.halves.size());
        const std::int32_t* weights = axis.weights.data() + axis.offset[i];
        for (std::uint32_t q = 0; q < quads; ++q) {
            std::int32_t quad[taps_per_quad];
            for (std::uint32_t t = 0; t < taps_per_quad; ++t) {
                const std::uint32_t k = q * taps_per_quad + t;
                quad[t] = k >= lead && k - lead < taps ? weights[k - lead] : 0;
            }
            for (const std::int32_t weight : quad) split.halves.push_back(static_cast<std::int16_t>(weight & low_mask));
            for (const std::int32_t weight : quad)
                split.halves.push_back(static_cast<std::int16_t>(weight >> low_half_bits));
        }
    }
    return split;
}

void horizontal_sums_portable(const split_axis& horizontal, std::size_t first_pixel, int channels,
                              std::span<const std::uint8_t> in, std::span<std::int64_t> out)
{
    if (channels == 1) {
        horizontal_portable<1>(horizontal, first_pixel, in.data(), out.data(), out.size());
    } else {
        horizontal_portable<3>(horizontal, first_pixel, in.data(), out.data(), out.size() / 3);
    }
}

void vertical_bytes_portable(std::span<const std::int64_t* const> rows, std::span<const std::int32_t> weights,
                             std::span<std::uint8_t> out)
{
    for (std::size_t x = 0; x < out.size(); ++x) {
        std::int64_t sum = 0;
        for (std::size_t k = 0; k < rows.size(); ++k) sum += rows[k][x] * weights[k];
        out[x] = rounded_byte(sum);
    }
}

void vertical_add_portable(std::span<std::int64_t> sums, std::span<const std::int64_t> row,
                           std::int32_t weight)
{
    for (std::size_t x = 0; x < sums.size(); ++x) sums[x] += row[x] * weight;
}

void round_to_bytes_portable(std::span<const std::int64_t> sums, std::span<std::uint8_t> out)
{
    for (std::size_t x = 0; x < out.size(); ++x) out[x] = rounded_byte(sums[x]);
}

void vertical_add_bytes_portable(std::span<std::int64_t> sums, std::span<const std::uint8_t> row,
                                 std::int32_t weight)
{
    for (std::size_t x = 0; x < sums.size(); ++x) sums[x] += std::int64_t{row[x]} * weight;
}

void horizontal_bytes_portable(const axis_weights& horizontal, int channels, std::span<const std::int64_t> sums,
                               std::span<std::uint8_t> out)
{
    if (channels == 1) {
        horizontal_bytes_of<1>(horizontal, sums.data(), out.data());
    } else {
        horizontal_bytes_of<3>(horizontal, sums.data(), out.data());
    }
}

const pic::kernel<horizontal_sums_form> horizontal_sums{horizontal_sums_portable,
                                                        PICTOOLS_AVX2_FORM(horizontal_sums_avx2)};
const pic::kernel<vertical_bytes_form> vertical_bytes{vertical_bytes_portable,
                                                      PICTOOLS_AVX2_FORM(vertical_bytes_avx2)};
const pic::kernel<vertical_add_form> vertical_add{vertical_add_portable,
                                                  PICTOOLS_AVX2_FORM(vertical_add_avx2)};
const pic::kernel<round_to_bytes_form> round_to_bytes{round_to_bytes_portable,
                                                      PICTOOLS_AVX2_FORM(round_to_bytes_avx2)};
// Only for shapes where the vertical pass first is the cheaper order (a tall
// column made a wide row), which take little time: one form is enough.
const pic::kernel<vertical_add_bytes_form> vertical_add_bytes{vertical_add_bytes_portable, nullptr};
const pic::kernel<horizontal_bytes_form> horizontal_bytes{horizontal_bytes_portable, nullptr};

}  // namespace companions
