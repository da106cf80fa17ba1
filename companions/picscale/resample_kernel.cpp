#include "companions/picscale/resample_kernel.h"

#include <algorithm>
#include <cstddef>

namespace companions {

namespace {

constexpr int sum_shift = 2 * weight_bits;
constexpr std::int64_t sum_half = std::int64_t{1} << (sum_shift - 1);

std::uint8_t rounded_byte(std::int64_t sum)
{
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>((sum + sum_half) >> sum_shift, 0, 255));
}

template <int channels>
void horizontal_portable(const axis_weights& horizontal, const std::uint8_t* in, std::int64_t* out)
{
    for (std::size_t i = 0; i < horizontal.size(); ++i) {
        const std::uint8_t* source = in + std::size_t{horizontal.first[i]} * channels;
        const std::int32_t* weights = horizontal.weights.data() + horizontal.offset[i];
        const std::uint32_t taps = horizontal.count[i];
        std::int64_t sums[channels] = {};
        for (std::uint32_t k = 0; k < taps; ++k) {
            for (int c = 0; c < channels; ++c) sums[c] += std::int64_t{source[k * channels + c]} * weights[k];
        }
        for (int c = 0; c < channels; ++c) out[i * channels + c] = sums[c];
    }
}

}  // namespace

void horizontal_sums_portable(const axis_weights& horizontal, int channels, std::span<const std::uint8_t> in,
                              std::span<std::int64_t> out)
{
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

const pic::kernel<horizontal_sums_form> horizontal_sums{horizontal_sums_portable,
                                                        PICTOOLS_AVX2_FORM(horizontal_sums_avx2)};
const pic::kernel<vertical_bytes_form> vertical_bytes{vertical_bytes_portable,
                                                      PICTOOLS_AVX2_FORM(vertical_bytes_avx2)};
const pic::kernel<vertical_add_form> vertical_add{vertical_add_portable,
                                                  PICTOOLS_AVX2_FORM(vertical_add_avx2)};
const pic::kernel<round_to_bytes_form> round_to_bytes{round_to_bytes_portable,
                                                      PICTOOLS_AVX2_FORM(round_to_bytes_avx2)};

}  // namespace companions
