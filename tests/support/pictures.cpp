/*
 * Builds test pictures in memory, a four-byte header followed by samples, and moves byte vectors
 * to and from files. One pseudo-random generator serves them all: masks are its one-channel form,
 * and the photo-like picture draws its noise from it, so the same arguments give the same bytes.
 */
#include "tests/support/pictures.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

bytes pic_header_bytes(std::uint16_t width, std::uint16_t height)
{
    return {static_cast<std::uint8_t>(width & 0xFF), static_cast<std::uint8_t>(width >> 8),
            static_cast<std::uint8_t>(height & 0xFF), static_cast<std::uint8_t>(height >> 8)};
}

bytes make_picture(std::uint16_t width, std::uint16_t height, std::uint32_t seed, int channels)
{
    bytes picture = pic_header_bytes(width, height);
    // Adding 1 keeps seed 0 from giving state 0, which the shifts and xors below would never
    // leave.
    std::uint32_t state = seed * 2654435761u + 1;
    const std::size_t count = std::size_t{width} * height * static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        picture.push_back(static_cast<std::uint8_t>(state >> 24));
    }
    return picture;
}

bytes make_mask(std::uint16_t width, std::uint16_t height, std::uint32_t seed)
{
    return make_picture(width, height, seed, 1);
}

bytes photo_like(std::uint16_t width, std::uint16_t height)
{
    bytes picture = pic_header_bytes(width, height);
    const bytes noise = make_picture(width, height, 9);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            for (std::size_t c = 0; c < 3; ++c) {
                const std::size_t i = (y * width + x) * 3 + c;
                // At x = 10, y = 4, c = 1 the ramp is (20 + 8) / 3 = 9, and the noise adds 0 to 4.
                // The 4 steps over the noise picture's header. Sums above 255 wrap, so wide
                // pictures repeat their ramps.
                picture.push_back(static_cast<std::uint8_t>((x * (c + 1) + y * 2) / 3 + noise[4 + i] % 5));
            }
        }
    }
    return picture;
}

bytes concat(const bytes& a, const bytes& b)
{
    bytes joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

void write_file(const std::filesystem::path& path, const bytes& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

bytes read_file(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // Only a file that does not open throws here; an empty one gives an empty vector.
    if (!file) throw std::runtime_error("cannot read " + path.string());
    return bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bytes to_bytes(const std::string& text)
{
    return bytes(text.begin(), text.end());
}

}  // namespace testing_support
