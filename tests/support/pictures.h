#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

using bytes = std::vector<std::uint8_t>;

// A PIC header, little-endian.
bytes pic_header_bytes(std::uint16_t width, std::uint16_t height);
// A header and width * height * channels bytes of a repeatable pseudo-random pattern.
bytes make_picture(std::uint16_t width, std::uint16_t height, std::uint32_t seed, int channels = 3);
bytes make_mask(std::uint16_t width, std::uint16_t height, std::uint32_t seed);
// A picture that compresses like a photograph: smooth ramps with a little noise.
bytes photo_like(std::uint16_t width, std::uint16_t height);
bytes concat(const bytes& a, const bytes& b);

void write_file(const std::filesystem::path& path, const bytes& content);
bytes read_file(const std::filesystem::path& path);
bytes to_bytes(const std::string& text);

}  // namespace testing_support

namespace testing_support {
inline bytes first_bytes(const bytes& content, std::size_t count)
{
    return bytes(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(count));
}
}  // namespace testing_support
