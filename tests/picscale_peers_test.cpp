// picscale beside ImageMagick, the common tool for the job: lanczos3 within 4
// of its Lanczos resize on its own plasma picture, at sizes down and up; and
// the sizes of --fit and --shrink-only as its -resize geometry gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/needs.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// The samples of a binary PPM with maxval 255, and its size.
struct ppm_samples {
    std::size_t width = 0;
    std::size_t height = 0;
    bytes samples;
};

ppm_samples read_ppm(const bytes& file)
{
    ppm_samples ppm;
    std::size_t at = 2;
    std::vector<std::size_t> numbers;
    // "P6", width, height, maxval, then one white space byte.
    while (numbers.size() < 3) {
        while (at < file.size() && !std::isdigit(file[at])) ++at;
        std::size_t value = 0;
        while (at < file.size() && std::isdigit(file[at])) value = value * 10 + (file[at++] - '0');
        numbers.push_back(value);
    }
    ppm.width = numbers[0];
    ppm.height = numbers[1];
    ppm.samples.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 1), file.end());
    return ppm;
}

class picscale_beside_imagemagick : public temp_folder_test {};

TEST_F(picscale_beside_imagemagick, lanczos3_stays_within_4_of_its_lanczos_resize)
{
    NEEDS_TOOL("convert", "imagemagick");
    // The seed comes first: a setting given after plasma: would come too late for it.
    ASSERT_EQ(
        run("convert", {"-seed", "3", "-size", "512x384", "plasma:fractal", "-depth", "8", "plasma.ppm"})
            .exit_status,
        0);
    const ppm_samples plasma = read_ppm(get("plasma.ppm"));
    ASSERT_EQ(plasma.samples.size(), 512u * 384 * 3);
    put("plasma.pic", concat(pic_header_bytes(512, 384), plasma.samples));
    for (const std::string size : {"128x96", "1300x977", "200x300", "37x511"}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(run(picscale, {size, "plasma.pic", "out.pic"}).exit_status, 0);
        ASSERT_EQ(run("convert",
                      {"plasma.ppm", "-filter", "Lanczos", "-resize", size + "!", "-depth", "8", "im.ppm"})
                      .exit_status,
                  0);
        const bytes ours = get("out.pic");
        const ppm_samples theirs = read_ppm(get("im.ppm"));
        ASSERT_EQ(ours.size(), 4 + theirs.samples.size());
        int worst = 0;
        for (std::size_t i = 0; i < theirs.samples.size(); ++i)
            worst = std::max(worst, std::abs(ours[4 + i] - theirs.samples[i]));
        EXPECT_LE(worst, 4);
    }
}

class picscale_fitted_sizes : public temp_folder_test {
   protected:
    std::string theirs(std::uint32_t width, std::uint32_t height, const std::string& geometry) const
    {
        const program_result result =
            run("convert", {"-size", std::to_string(width) + "x" + std::to_string(height), "xc:gray",
                            "-resize", geometry, "-format", "%wx%h", "info:"});
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return result.out;
    }

    // Our out picture's size as "WxH", or the error it printed.
    std::string ours(const std::vector<std::string>& options, const std::string& box) const
    {
        std::vector<std::string> args{"--filter", "nearest"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {box, "in.pic", "out.pic"});
        const program_result result = run(picscale, args);
        if (result.exit_status != 0) return result.err;
        const bytes out = get("out.pic");
        return std::to_string(out[0] | out[1] << 8) + "x" + std::to_string(out[2] | out[3] << 8);
    }
};

// Shapes wide, tall, square, tiny and odd, whose sides at a scale fall on
// halves (6 x 3 and 10 x 5 to 3 across), through boxes of both sides and of
// one; and --shrink-only alone against "!>", which keeps each side that
// would grow.
TEST_F(picscale_fitted_sizes, are_imagemagicks_resize_sizes)
{
    NEEDS_TOOL("convert", "imagemagick");
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> shapes{
        {100, 75},  {1200, 1600}, {7, 3}, {1, 1},  {3, 1000}, {1000, 3},
        {160, 160}, {333, 777},   {6, 3}, {10, 5}, {641, 479}};
    const std::vector<std::string> boxes{"160x160", "160x", "x160", "3x", "1x1", "37x1000", "320x240", "x5"};
    for (const auto& [width, height] : shapes) {
        const bytes picture =
            make_picture(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 2);
        put("in.pic", picture);
        for (const std::string& box : boxes) {
            // One side of 160 across a picture 333 times as long makes a side of
            // 53333: a large file that shows nothing more.
            if ((box == "160x" && height > 100 * width) || (box == "x160" && width > 100 * height)) continue;
            SCOPED_TRACE(box + " of " + std::to_string(width) + "x" + std::to_string(height));
            EXPECT_EQ(ours({"--fit"}, box), theirs(width, height, box));
            if (box.front() != 'x' && box.back() != 'x') {
                EXPECT_EQ(ours({"--shrink-only"}, box), theirs(width, height, box + "!>"));
            }
            const std::string shrunk = ours({"--fit", "--shrink-only"}, box);
            EXPECT_EQ(shrunk, theirs(width, height, box + ">"));
            // A picture that already fits is copied as it is.
            if (shrunk == std::to_string(width) + "x" + std::to_string(height)) {
                EXPECT_EQ(get("out.pic"), picture);
            }
        }
    }
}

}  // namespace
