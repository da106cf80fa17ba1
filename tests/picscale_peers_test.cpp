// picscale beside ImageMagick, the common tool for the job: lanczos3 within 4
// of its Lanczos resize on its own plasma picture, at sizes down and up.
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

}  // namespace
