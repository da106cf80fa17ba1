#include "convert/plane_join.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/plane_split.h"
#include "pic/kernel_forms.h"

namespace {

using bytes = std::vector<std::uint8_t>;
// Every form the build holds and the machine runs, beside the one join_planes picks.
std::vector<std::pair<std::string, convert::join_form>> join_forms()
{
    std::vector<std::pair<std::string, convert::join_form>> forms{
        {"dispatched", convert::join_planes.chosen()}};
    for (const auto& [name, form] : pic::runnable_forms(convert::join_planes.forms))
        forms.emplace_back(name, form);
    return forms;
}

bytes pattern(std::size_t count, std::uint32_t seed)
{
    bytes out(count);
    for (auto& byte : out) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return out;
}

// Every length up to past several vector widths, each plane and the output at
// its own odd offset from an aligned start, and guard bytes around the output:
// the vector form must match the plain loop and write nothing outside its span.
TEST(join_planes, every_form_matches_the_plain_loop_at_every_length_and_offset)
{
    constexpr std::size_t guard = 64;
    constexpr std::uint8_t guard_byte = 0xA5;
    for (const auto& [form_name, form] : join_forms()) {
        for (std::size_t pixels = 0; pixels <= 300; ++pixels) {
            for (std::size_t offset : {0, 1, 3, 7, 31}) {
                const bytes red = pattern(pixels + offset, 1);
                const bytes green = pattern(pixels + offset + 1, 2);
                const bytes blue = pattern(pixels + offset + 2, 3);
                const auto r = std::span(red).subspan(offset, pixels);
                const auto g = std::span(green).subspan(offset + 1, pixels);
                const auto b = std::span(blue).subspan(offset + 2, pixels);
                bytes expected(guard + 3 * pixels + guard, guard_byte);
                for (std::size_t j = 0; j < pixels; ++j) {
                    expected[guard + 3 * j] = r[j];
                    expected[guard + 3 * j + 1] = g[j];
                    expected[guard + 3 * j + 2] = b[j];
                }
                bytes rgb(guard + offset + 3 * pixels + guard, guard_byte);
                form(r, g, b, std::span(rgb).subspan(guard + offset, 3 * pixels));
                rgb.erase(rgb.begin() + guard, rgb.begin() + static_cast<std::ptrdiff_t>(guard + offset));
                ASSERT_EQ(rgb, expected) << form_name << ", " << pixels << " pixels, offset " << offset;
            }
        }
    }
}

// Every byte value in every channel position, so that no lane or shuffle entry
// mixes up which plane a byte comes from.
TEST(join_planes, every_byte_value_lands_in_its_channel)
{
    bytes red(256), green(256), blue(256);
    for (std::size_t j = 0; j < 256; ++j) {
        red[j] = static_cast<std::uint8_t>(j);
        green[j] = static_cast<std::uint8_t>(255 - j);
        blue[j] = static_cast<std::uint8_t>(j * 37 + 11);
    }
    for (const auto& [form_name, form] : join_forms()) {
        bytes rgb(3 * 256);
        form(red, green, blue, rgb);
        for (std::size_t j = 0; j < 256; ++j) {
            ASSERT_EQ(rgb[3 * j], red[j]) << form_name << ", pixel " << j;
            ASSERT_EQ(rgb[3 * j + 1], green[j]) << form_name << ", pixel " << j;
            ASSERT_EQ(rgb[3 * j + 2], blue[j]) << form_name << ", pixel " << j;
        }
    }
}

TEST(join_planes, undoes_split_planes)
{
    for (std::size_t pixels : {0, 1, 31, 32, 33, 18000, 18001, 20001}) {
        const bytes rgb = pattern(3 * pixels, 9);
        bytes red(pixels), green(pixels), blue(pixels);
        convert::split_planes(rgb, red, green, blue);
        for (const auto& [form_name, form] : join_forms()) {
            bytes joined(3 * pixels);
            form(red, green, blue, joined);
            EXPECT_EQ(joined, rgb) << form_name << ", " << pixels << " pixels";
        }
    }
}

}  // namespace
