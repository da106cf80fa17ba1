// Writes the demo's sample pictures into the folder it is given: two pictures to
// blend, a third to composite over, and a soft-edged disc as mask picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pic/pic_header.h"

namespace {

constexpr std::uint16_t width = 320;
constexpr std::uint16_t height = 240;

// Builds the header and all samples in memory, row by row with a pixel's channels side by side,
// then writes them in one call. The header is given only the two sides, so a reader has to know
// the channel count: the same 320 x 240 is followed by 230400 bytes for three channels and 76800
// for one.
bool write_picture(const std::string& path, int channels, std::uint8_t (*channel)(int x, int y, int c))
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const auto header = pic::encode_pic_header({width, height});
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) bytes.push_back(channel(x, y, c));
        }
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, since buffered bytes may only go out here.
    return std::fclose(file) == 0 && written;
}

std::uint8_t gradient(int x, int y, int c)
{
    // Dividing by the side minus one lets the last column and row reach 255: x = 319 gives 255, x
    // = 160 gives 127.
    const int values[3] = {x * 255 / (width - 1), y * 255 / (height - 1), 255 - x * 255 / (width - 1)};
    return static_cast<std::uint8_t>(values[c]);
}

std::uint8_t checkers(int x, int y, int c)
{
    // Squares of 20 pixels: (0, 0) is light, (20, 0) dark, (20, 20) light again.
    const bool light = ((x / 20) + (y / 20)) % 2 == 0;
    const int values[3] = {light ? 250 : 40, light ? 220 : 60, light ? 90 : 140};
    return static_cast<std::uint8_t>(values[c]);
}

std::uint8_t stripes(int x, int y, int c)
{
    // Scaled to 0..1, so that the factors below keep each channel within a byte: 30..90, 90..210
    // and 200..255.
    const double wave = 0.5 + 0.5 * std::sin((x + 2 * y) / 12.0);
    const int values[3] = {static_cast<int>(30 + 60 * wave), static_cast<int>(90 + 120 * wave),
                           static_cast<int>(200 + 55 * wave)};
    return static_cast<std::uint8_t>(values[c]);
}

// 0 inside the disc (the picture shows), 255 outside (the background shows).
std::uint8_t soft_disc(int x, int y, int)
{
    const double distance = std::hypot(x - width / 2.0, y - height / 2.0);
    const double inner = height * 0.28;
    const double outer = height * 0.42;
    // Zero up to 67.2 pixels from the centre, one from 100.8 on, and a straight ramp between them:
    // at 84 pixels the share is about a half.
    const double share = std::clamp((distance - inner) / (outer - inner), 0.0, 1.0);
    return static_cast<std::uint8_t>(std::lround(share * 255));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples folder\n");
        return 1;
    }
    const std::string folder = argv[1];
    // The chain stops at the first failure, and pictures already written stay. The folder must
    // exist, since fopen creates none.
    const bool written = write_picture(folder + "/gradient.pic", 3, gradient) &&
                         write_picture(folder + "/checkers.pic", 3, checkers) &&
                         write_picture(folder + "/stripes.pic", 3, stripes) &&
                         write_picture(folder + "/disc.pic", 1, soft_disc);
    if (!written) {
        std::fprintf(stderr, "make_samples: cannot write the sample pictures in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
