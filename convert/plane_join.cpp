/*
 * Interleaves three byte planes into RGB triples with a plain loop, as long as red, and pairs it
 * with the AVX2 form in one kernel.
 */
#include "convert/plane_join.h"

namespace convert {

void join_planes_portable(std::span<const std::uint8_t> red, std::span<const std::uint8_t> green,
                          std::span<const std::uint8_t> blue, std::span<std::uint8_t> rgb)
{
    for (std::size_t j = 0; j < red.size(); ++j) {
        rgb[3 * j] = red[j];
        rgb[3 * j + 1] = green[j];
        rgb[3 * j + 2] = blue[j];
    }
}

const pic::kernel<join_form> join_planes{join_planes_portable, PICTOOLS_AVX2_FORM(join_planes_avx2)};

}  // namespace convert
