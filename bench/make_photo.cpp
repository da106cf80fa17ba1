// Writes a picture that compresses like a photograph, as PIC and PPM: soft
// shapes and gradients at every scale (summed value noise), regions with edges
// between them, and a little sensor noise. Random bytes would not compress,
// and a plain gradient would compress far too well.
//
//     make_photo SIZE name      (writes name.pic and name.ppm, and name.jpg
//                                where libjpeg was found, at quality 90;
//                                SIZE is one side, or WIDTHxHEIGHT)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef PICTOOLS_HAVE_JPEG
#include <jpeglib.h>
#endif

#include "pic/pic_header.h"

namespace {

std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smoothly interpolated lattice noise in [0, 1).
double value_noise(double x, double y, std::uint32_t seed)
{
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = static_cast<std::uint32_t>(static_cast<std::int64_t>(fx));
    const auto iy = static_cast<std::uint32_t>(static_cast<std::int64_t>(fy));
    const double tx = x - fx;
    const double ty = y - fy;
    const double sx = tx * tx * (3 - 2 * tx);
    const double sy = ty * ty * (3 - 2 * ty);
    const auto corner = [&](std::uint32_t dx, std::uint32_t dy) {
        return (hash(ix + dx, iy + dy, seed) >> 8) / 16777216.0;
    };
    const double top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * sx;
    const double bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * sx;
    return top + (bottom - top) * sy;
}

double fractal(double x, double y, std::uint32_t seed, int octaves)
{
    double sum = 0;
    double amplitude = 0.5;
    double total = 0;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += amplitude * value_noise(x, y, seed + static_cast<std::uint32_t>(octave));
        total += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.55;
    }
    return sum / total;
}

#ifdef PICTOOLS_HAVE_JPEG
// A benchmark tool: the library's own error exit (a message, then exit) is what it wants.
bool write_jpeg(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    jpeg_stdio_dest(&encoder, file);
    encoder.image_width = static_cast<JDIMENSION>(width);
    encoder.image_height = static_cast<JDIMENSION>(height);
    encoder.input_components = 3;
    encoder.in_color_space = JCS_RGB;
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, 90, TRUE);
    jpeg_start_compress(&encoder, TRUE);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + y * static_cast<std::size_t>(width) * 3);
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    return std::fclose(file) == 0;
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_photo SIZE|WIDTHxHEIGHT name\n");
        return 1;
    }
    char* rest = nullptr;
    const long width = std::strtol(argv[1], &rest, 10);
    const long height = *rest == 'x' ? std::strtol(rest + 1, &rest, 10) : width;
    if (*rest != '\0' || width < 1 || width > 65535 || height < 1 || height > 65535) return 1;
    const std::string name = argv[2];
    std::FILE* pic = std::fopen((name + ".pic").c_str(), "wb");
    std::FILE* ppm = std::fopen((name + ".ppm").c_str(), "wb");
    if (pic == nullptr || ppm == nullptr) return 1;
    const auto header =
        pic::encode_pic_header({static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)});
    std::fwrite(header.data(), 1, header.size(), pic);
    std::fprintf(ppm, "P6\n%ld %ld\n255\n", width, height);
    // Features scale with the picture, as a photograph's do with its resolution.
    const double scale = 6.0 / static_cast<double>(std::max(width, height));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
#ifdef PICTOOLS_HAVE_JPEG
    std::vector<std::uint8_t> all;
#endif
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            const double u = x * scale;
            const double v = y * scale;
            const double light = fractal(u, v, 1, 9);
            // Regions: a threshold on coarse noise gives shapes with sharp edges.
            const double region = fractal(u * 0.7 + 11, v * 0.7 + 5, 2, 4);
            const double tint = region > 0.52 ? 1.0 : 0.0;
            const double hue = fractal(u * 0.5, v * 0.5, 3, 5);
            const double texture = fractal(u * 40, v * 40, 4, 3) - 0.5;
            const double base = 255 * (0.15 + 0.8 * light) + 40 * texture;
            const double channel[3] = {base * (0.8 + 0.4 * hue) + 50 * tint, base * (0.9 + 0.1 * tint),
                                       base * (1.2 - 0.5 * hue) - 30 * tint};
            const std::uint32_t grain = hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 5);
            for (int c = 0; c < 3; ++c) {
                const double noise = static_cast<double>((grain >> (8 * c)) & 7) - 3.5;
                row[static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(c)] =
                    static_cast<std::uint8_t>(std::clamp(std::lround(channel[c] + noise), 0L, 255L));
            }
        }
        std::fwrite(row.data(), 1, row.size(), pic);
        std::fwrite(row.data(), 1, row.size(), ppm);
#ifdef PICTOOLS_HAVE_JPEG
        all.insert(all.end(), row.begin(), row.end());
#endif
    }
#ifdef PICTOOLS_HAVE_JPEG
    if (!write_jpeg(name + ".jpg", static_cast<int>(width), static_cast<int>(height), all)) return 1;
#endif
    return std::fclose(pic) == 0 && std::fclose(ppm) == 0 ? 0 : 1;
}
