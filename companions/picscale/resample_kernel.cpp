/*
 * Turns rows of 8-bit samples into scaled bytes through integer weights, in plain C++ forms that
 * the wide forms also fall back on for leftovers. split_weights runs first and lays an axis out in
 * pairs of output pixels, the layout that the horizontal sums read. Those sums then go through the
 * vertical weights, either many rows at once into bytes or one row at a time into running sums
 * that are rounded afterwards. In the opposite order, bytes are summed vertically first and the
 * horizontal pass yields the bytes. Nothing is rounded before the last step, and the kernel
 * objects at the end list the forms of each operation.
 */
#include "companions/picscale/resample_kernel.h"

#include <algorithm>
#include <cstddef>

namespace companions {

namespace {

// Each of the two passes multiplies by a weight scaled by 2^weight_bits, so a finished sum carries
// both scales.
constexpr int sum_shift = 2 * weight_bits;
constexpr std::int64_t sum_half = std::int64_t{1} << (sum_shift - 1);
constexpr std::int32_t low_mask = (1 << low_half_bits) - 1;
// Groups summed in 32-bit lanes before they join the 64-bit sum: a product of
// a sample and a half stays within 255 * 2^12 < 2^20, and the AVX2 forms add
// eight of them into a lane a group, so 256 groups stay below 2^31.
constexpr std::uint32_t chunk_groups = 256;
// Eight taps a group give 256 * 8 * 255 * 4096 = 2139095040, just under 2^31; doubling the chunk
// would overflow a lane.
static_assert(std::int64_t{chunk_groups} * taps_per_group * 255 * (1 << low_half_bits) < (std::int64_t{1} << 31));

// The shift rounds down, so adding half first sends ties up: 254.5 becomes 255. Weights are signed
// and a sum may leave the byte range, so the clamp has to come before the narrowing, which would
// otherwise wrap.
std::uint8_t rounded_byte(std::int64_t sum)
{
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>((sum + sum_half) >> sum_shift, 0, 255));
}

// Output pixel i's sums: its taps a group at a time, the low and the high
// halves' products summed apart.
template <int channels>
void horizontal_pixel(const split_axis& horizontal, std::size_t i, const std::uint8_t* in, std::int64_t* out)
{
    const pixel_pair& pair = horizontal.pairs[i / 2];
    const std::uint32_t first = pair.first[i % 2];
    const std::uint8_t* source = in + std::size_t{first} * channels;
    // The second pixel's low halves lie eight places after the first's. Pixel 5, for example, is
    // lane 1 of pair 2 and starts at pair.offset + 8.
    const std::int16_t* halves = horizontal.halves.data() + pair.offset + i % 2 * taps_per_group;
    // This cuts the run only when the row is narrower than the padded taps: with 5 source pixels
    // and one group, first is 0 and 5 taps are read instead of 8.
    const std::uint32_t taps = std::min(pair.groups * taps_per_group, horizontal.source - first);
    std::int64_t sums[channels] = {};
    for (std::uint32_t start = 0; start < pair.groups; start += chunk_groups) {
        const std::uint32_t end = std::min(pair.groups, start + chunk_groups);
        std::int32_t low[channels] = {};
        std::int32_t high[channels] = {};
        for (std::uint32_t g = start; g < end; ++g) {
            const std::int16_t* low_halves = halves + g * 4 * taps_per_group;
            const std::int16_t* high_halves = low_halves + 2 * taps_per_group;
            const std::uint8_t* samples = source + std::size_t{g} * taps_per_group * channels;
            if ((g + 1) * taps_per_group <= taps) {
                for (std::uint32_t t = 0; t < taps_per_group; ++t) {
                    for (int c = 0; c < channels; ++c) {
                        const std::int32_t sample = samples[t * channels + c];
                        low[c] += sample * low_halves[t];
                        high[c] += sample * high_halves[t];
                    }
                }
            } else {
                // A group that starts past the row's end does no turns here. The taps left out
                // carry padding weights of 0, so the sum is still complete.
                for (std::uint32_t t = 0; g * taps_per_group + t < taps; ++t) {
                    for (int c = 0; c < channels; ++c) {
                        const std::int32_t sample = samples[t * channels + c];
                        low[c] += sample * low_halves[t];
                        high[c] += sample * high_halves[t];
                    }
                }
            }
        }
        for (int c = 0; c < channels; ++c)
            sums[c] += std::int64_t{high[c]} * (std::int64_t{1} << low_half_bits) + low[c];
    }
    for (int c = 0; c < channels; ++c) out[c] = sums[c];
}

template <int channels>
void horizontal_portable(const split_axis& horizontal, std::size_t first_pixel, const std::uint8_t* in,
                         std::int64_t* out, std::size_t pixels)
{
    for (std::size_t p = 0; p < pixels; ++p) horizontal_pixel<channels>(horizontal, first_pixel + p, in, out + p * channels);
}

// Takes the unsplit weights, because its input is 64-bit sums rather than bytes and would not fit
// the 16-bit scheme. It makes the axis's whole width, with no slice.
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

// Works in two passes, one to size `halves` and one to fill it. Both must reckon a pair's groups
// alike, or the offsets would run past the storage. Each run of the axis must lie within `source`.
split_axis split_weights(const axis_weights& axis, std::uint32_t source)
{
    split_axis split;
    split.pixels = axis.size();
    split.source = source;
    split.pairs.resize((axis.size() + 1) / 2);
    const auto groups_of = [&](std::size_t i) { return (axis.count[i] + taps_per_group - 1) / taps_per_group; };
    std::size_t halves = 0;
    for (std::size_t p = 0; p < split.pairs.size(); ++p) {
        // For an odd last pixel this is the pixel itself: with 5 pixels, pair 2 gives min(5, 4) =
        // 4.
        const std::size_t second = std::min(2 * p + 1, axis.size() - 1);
        halves += std::max(groups_of(2 * p), groups_of(second)) * 4 * taps_per_group;
    }
    // The new elements are 0, and the padding relies on that: only real taps are written below.
    split.halves.resize(halves);
    std::size_t offset = 0;
    for (std::size_t p = 0; p < split.pairs.size(); ++p) {
        pixel_pair& pair = split.pairs[p];
        // An odd last pixel pairs with itself, its second lane weighted 0.
        const bool alone = 2 * p + 1 == axis.size();
        const std::size_t second = alone ? 2 * p : 2 * p + 1;
        // The longer run decides for both: 7 and 9 taps give two groups, 16 taps each.
        pair.groups = std::max(groups_of(2 * p), groups_of(second));
        pair.offset = static_cast<std::uint32_t>(offset);
        const std::uint32_t padded = pair.groups * taps_per_group;
        for (std::size_t lane = 0; lane < 2; ++lane) {
            const std::size_t i = lane == 0 ? 2 * p : second;
            // With 100 source pixels, 16 padded taps and a run of 5 from pixel 95, first becomes
            // 84 and lead 11, so the weights land on taps 11 to 15, the last of them on pixel 99.
            const std::uint32_t first = std::min(axis.first[i], source >= padded ? source - padded : 0);
            pair.first[lane] = first;
            // The lane's first pixel is set before this skip because the AVX2 form loads samples
            // for both lanes, even where one has only zero weights.
            if (lane == 1 && alone) continue;
            const std::uint32_t lead = axis.first[i] - first;  // the weights of 0 before the taps
            const std::int32_t* weights = axis.weights.data() + axis.offset[i];
            for (std::uint32_t k = 0; k < axis.count[i]; ++k) {
                const std::uint32_t tap = lead + k;
                // Tap 11 of lane 1 lies in group 1, at 32 + 8 + 3 = 43 past the pair's offset, and
                // its high half 16 further on, at 59.
                std::int16_t* group = split.halves.data() + offset + tap / taps_per_group * 4 * taps_per_group +
                                      lane * taps_per_group + tap % taps_per_group;
                // The mask leaves the low half nonnegative and the high half takes the sign: -5000
                // splits into 3192 and -2, as -2 * 4096 + 3192 = -5000.
                group[0] = static_cast<std::int16_t>(weights[k] & low_mask);
                group[2 * taps_per_group] = static_cast<std::int16_t>(weights[k] >> low_half_bits);
            }
        }
        offset += std::size_t{pair.groups} * 4 * taps_per_group;
    }
    return split;
}

void horizontal_sums_portable(const split_axis& horizontal, std::size_t first_pixel, int channels,
                              std::span<const std::uint8_t> in, std::span<std::int64_t> out)
{
    // Choosing here makes the channel count a compile-time constant in the inner loops. Any count
    // other than 1 is handled as 3.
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

void vertical_bytes_portable_from(std::size_t x, std::span<const std::int64_t* const> rows,
                                  std::span<const std::int32_t> weights, std::span<std::uint8_t> out)
{
    // The array is fixed, so there may be at most most_gathered_rows rows. For 35 samples the AVX2
    // form stops at x = 32 and leaves 3 to this; when x equals out.size(), nothing is written.
    const std::int64_t* rest[most_gathered_rows];
    for (std::size_t k = 0; k < rows.size(); ++k) rest[k] = rows[k] + x;
    vertical_bytes_portable({rest, rows.size()}, weights, out.subspan(x));
}

// Adds to what `sums` already holds, so an output row must start from zeros before its first
// source row. `row` must be at least as long as `sums`.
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
    // The sample is widened before the product, since 255 * 2^24 is already more than 32 signed
    // bits hold.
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
// The vertical pass's 64-bit products are most of an enlargement's work: where
// AVX-512 runs they take its 64-bit multiply.
const pic::kernel<vertical_bytes_form> vertical_bytes{vertical_bytes_portable,
                                                      PICTOOLS_AVX2_FORM(vertical_bytes_avx2),
                                                      PICTOOLS_AVX512_FORM(vertical_bytes_avx512)};
const pic::kernel<vertical_add_form> vertical_add{vertical_add_portable, PICTOOLS_AVX2_FORM(vertical_add_avx2),
                                                  PICTOOLS_AVX512_FORM(vertical_add_avx512)};
// The closing step for sums built up by vertical_add; vertical_bytes does its own rounding.
const pic::kernel<round_to_bytes_form> round_to_bytes{round_to_bytes_portable,
                                                      PICTOOLS_AVX2_FORM(round_to_bytes_avx2),
                                                      PICTOOLS_AVX512_FORM(round_to_bytes_avx512)};
// Only for shapes where the vertical pass first is the cheaper order (a tall
// column made a wide row), which take little time: one form is enough.
const pic::kernel<vertical_add_bytes_form> vertical_add_bytes{vertical_add_bytes_portable, nullptr};
const pic::kernel<horizontal_bytes_form> horizontal_bytes{horizontal_bytes_portable, nullptr};

}  // namespace companions
