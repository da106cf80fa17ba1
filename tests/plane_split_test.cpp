/*
 * Checks that splitting RGB pixels into three planes loses and misplaces nothing: the planes,
 * interleaved by a plain loop, must give the input back, for the dispatched form and the runnable
 * ones, from no pixels upwards.
 */
#include "convert/plane_split.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pic/kernel_forms.h"

namespace {

TEST(split_planes, planes_interleaved_again_give_the_pixels)
{
    auto forms = pic::runnable_forms(convert::split_planes.forms);
    forms.emplace(forms.begin(), "dispatched", convert::split_planes.chosen());
    for (const auto& [form_name, form] : forms)
        for (std::size_t pixels : {0, 1, 2, 17, 31, 32, 33, 63, 64, 65, 18000}) {
            std::vector<std::uint8_t> rgb(pixels * 3);
            // i * 7 alone would repeat after 256 bytes; i / 5 moves the next 256 on by 51 or 52.
            for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + i / 5);
            std::vector<std::uint8_t> red(pixels), green(pixels), blue(pixels);
            form(rgb, red, green, blue);
            std::vector<std::uint8_t> joined;
            for (std::size_t j = 0; j < pixels; ++j) {
                joined.insert(joined.end(), {red[j], green[j], blue[j]});
            }
            EXPECT_EQ(joined, rgb) << form_name << ", " << pixels << " pixels";
        }
}

}  // namespace
