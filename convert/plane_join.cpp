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

const pic::kernel_forms<join_form> join_planes_forms{join_planes_portable,
                                                     PICTOOLS_AVX2_FORM(join_planes_avx2)};

void join_planes(std::span<const std::uint8_t> red, std::span<const std::uint8_t> green,
                 std::span<const std::uint8_t> blue, std::span<std::uint8_t> rgb)
{
    static const join_form chosen = pic::chosen_form(join_planes_forms);
    chosen(red, green, blue, rgb);
}

}  // namespace convert
