#include "convert/plane_join.h"

#include "pic/cpu_features.h"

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

void join_planes(std::span<const std::uint8_t> red, std::span<const std::uint8_t> green,
                 std::span<const std::uint8_t> blue, std::span<std::uint8_t> rgb)
{
#if defined(__x86_64__)
    if (pic::has_avx2()) {
        join_planes_avx2(red, green, blue, rgb);
        return;
    }
#endif
    join_planes_portable(red, green, blue, rgb);
}

}  // namespace convert
