#include "maskcomp/composite_kernel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pic/kernel_forms.h"

namespace {

// Every form the build holds and the machine runs, beside the one composite_row picks.
std::vector<std::pair<const char*, maskcomp::composite_form>> composite_forms()
{
    auto forms = pic::runnable_forms(maskcomp::composite_row.forms);
    forms.emplace(forms.begin(), "dispatched", maskcomp::composite_row.chosen());
    return forms;
}

int formula(int m, int picture, int background)
{
    return (m * background + (255 - m) * picture) / 255;
}

// A row of 65536 pixels whose red channels take every (P, B) pair once; green and
// blue carry other values so that channels cannot be mixed up unnoticed.
struct all_pairs_row {
    std::vector<std::uint8_t> picture = std::vector<std::uint8_t>(65536 * 3);
    std::vector<std::uint8_t> background = std::vector<std::uint8_t>(65536 * 3);
    all_pairs_row()
    {
        for (unsigned i = 0; i < 65536; ++i) {
            for (unsigned c = 0; c < 3; ++c) {
                picture[3 * i + c] = static_cast<std::uint8_t>((i & 0xFF) + 85 * c);
                background[3 * i + c] = static_cast<std::uint8_t>((i >> 8) + 31 * c);
            }
        }
    }
};

TEST(composite_row, matches_the_formula_for_every_mask_picture_background_triple)
{
    const all_pairs_row input;
    std::vector<std::uint8_t> mask(65536);
    std::vector<std::uint8_t> out(65536 * 3);
    for (const auto& [form_name, form] : composite_forms())
        for (int m = 0; m <= 255; ++m) {
            std::fill(mask.begin(), mask.end(), static_cast<std::uint8_t>(m));
            form(input.picture, input.background, mask, out);
            for (std::size_t i = 0; i < out.size(); ++i) {
                ASSERT_EQ(out[i], formula(m, input.picture[i], input.background[i]))
                    << form_name << ", m " << m << ", P " << int{input.picture[i]} << ", B "
                    << int{input.background[i]};
            }
        }
}

// Rows whose masks mix solid runs and soft values, at widths that end inside a
// block, so that the copied and the mixed stretches meet at every position.
TEST(composite_row, mixed_masks_at_every_width)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t width = 0; width <= 300; ++width) {
        std::vector<std::uint8_t> picture(width * 3);
        std::vector<std::uint8_t> background(width * 3);
        std::vector<std::uint8_t> mask(width);
        for (auto& value : picture) value = static_cast<std::uint8_t>(byte(random));
        for (auto& value : background) value = static_cast<std::uint8_t>(byte(random));
        const int run = 1 + static_cast<int>(width % 70);
        for (std::size_t i = 0; i < width; ++i) {
            const int kind = static_cast<int>(i) / run % 3;
            mask[i] = static_cast<std::uint8_t>(kind == 0 ? 0 : kind == 1 ? 255 : byte(random));
        }
        for (const auto& [form_name, form] : composite_forms()) {
            std::vector<std::uint8_t> out(width * 3 + 1, 0xAA);
            form(picture, background, mask, std::span(out).first(width * 3));
            for (std::size_t i = 0; i < width * 3; ++i) {
                ASSERT_EQ(out[i], formula(mask[i / 3], picture[i], background[i]))
                    << form_name << ", width " << width;
            }
            EXPECT_EQ(out.back(), 0xAA) << form_name << ": wrote past the end";
        }
    }
}

TEST(composite_row, worked_examples)
{
    for (const auto& [form_name, form] : composite_forms()) {
        std::vector<std::uint8_t> out(6);
        form(std::vector<std::uint8_t>{200, 200, 200, 255, 255, 255},
             std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255}, std::vector<std::uint8_t>{128, 1}, out);
        EXPECT_EQ(out, (std::vector<std::uint8_t>{99, 99, 99, 255, 255, 255})) << form_name;
    }
}

}  // namespace
