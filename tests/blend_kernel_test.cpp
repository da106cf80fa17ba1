/*
 * Compares the forms of the row blend with plain integer arithmetic, (p1 * weight1 + p2 * weight2)
 * / (weight1 + weight2), rounded down. blend_forms() supplies the implementations and
 * weight_pairs() the weights; all_pairs supplies the pixels, so one call on 65536 bytes covers the
 * whole input space for a weight pair. Further tests cover short rows, the byte after the output,
 * and equal weights.
 */
#include "wmerge/blend_kernel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "pic/kernel_forms.h"

namespace {

// Every (p1, p2) pair once: byte i of row1 is i % 256, of row2 i / 256.
struct all_pairs {
    std::vector<std::uint8_t> row1 = std::vector<std::uint8_t>(65536);
    std::vector<std::uint8_t> row2 = std::vector<std::uint8_t>(65536);
    all_pairs()
    {
        for (unsigned i = 0; i < 65536; ++i) {
            row1[i] = static_cast<std::uint8_t>(i & 0xFF);
            row2[i] = static_cast<std::uint8_t>(i >> 8);
        }
    }
};

// For every sum from 2 to 256: the most unequal pairs and the most equal one,
// which between them take every shift and division path.
std::set<std::pair<int, int>> weight_pairs()
{
    std::set<std::pair<int, int>> pairs;
    for (int sum = 2; sum <= 256; ++sum) {
        // A sum of 7 gives 1 and 6, 3 and 4, and both the other way round; the set drops repeats.
        // At 256 the pairs are 1 and 255, 128 and 128, and 255 and 1.
        for (int weight1 : {1, sum / 2, sum - 1}) {
            const int weight2 = sum - weight1;
            if (weight1 >= 1 && weight1 <= 255 && weight2 >= 1 && weight2 <= 255) {
                pairs.insert({weight1, weight2});
                pairs.insert({weight2, weight1});
            }
        }
    }
    // Adds the pairs where both weights are powers of two, such as 4 and 32, which the loop above
    // misses: for their sum of 36 it takes only 1, 18 and 35.
    for (int shift1 = 0; shift1 < 8; ++shift1) {
        for (int shift2 = 0; shift2 < 8; ++shift2) {
            if ((1 << shift1) + (1 << shift2) <= 256) pairs.insert({1 << shift1, 1 << shift2});
        }
    }
    return pairs;
}

// Every form the build holds and the machine runs, beside the one blend_row picks.
std::vector<std::pair<const char*, wmerge::blend_form>> blend_forms()
{
    auto forms = pic::runnable_forms(wmerge::blend_row.forms);
    // The dispatched form goes first under its own name, so a failure tells a wrong choice of form
    // from a wrong form.
    forms.emplace(forms.begin(), "dispatched", wmerge::blend_row.chosen());
    return forms;
}

TEST(blend_row, matches_the_formula_for_every_byte_pair)
{
    const all_pairs input;
    std::vector<std::uint8_t> out(65536);
    for (const auto& [form_name, form] : blend_forms())
        for (const auto& [weight1, weight2] : weight_pairs()) {
            const auto plan = wmerge::make_blend_plan(static_cast<std::uint16_t>(weight1),
                                                      static_cast<std::uint16_t>(weight2));
            form(plan, input.row1, input.row2, out);
            const int sum = weight1 + weight2;
            for (unsigned i = 0; i < 65536; ++i) {
                const int expected = (input.row1[i] * weight1 + input.row2[i] * weight2) / sum;
                // Stops at the first wrong byte; going on could print thousands of failures for
                // one broken form.
                ASSERT_EQ(out[i], expected) << form_name << ", weights " << weight1 << " " << weight2
                                            << ", p1 " << int{input.row1[i]} << ", p2 " << int{input.row2[i]};
            }
        }
}

// With weights 1 and 2 the sum is 3: 255 / 3 = 85, 510 / 3 = 170, and (10 + 22) / 3 = 10.67, which
// becomes 10. The last pixel tells rounding down from rounding to nearest.
TEST(blend_row, worked_example)
{
    const std::vector<std::uint8_t> pixel1{255, 0, 10};
    const std::vector<std::uint8_t> pixel2{0, 255, 11};
    for (const auto& [form_name, form] : blend_forms()) {
        std::vector<std::uint8_t> out(3);
        form(wmerge::make_blend_plan(1, 2), pixel1, pixel2, out);
        EXPECT_EQ(out, (std::vector<std::uint8_t>{85, 170, 10})) << form_name;
    }
}

// Lengths that end inside a vector, so the wide loop and its tail meet everywhere.
TEST(blend_row, every_length_up_to_100)
{
    const all_pairs input;
    const auto plan = wmerge::make_blend_plan(3, 4);
    for (const auto& [form_name, form] : blend_forms()) {
        for (std::size_t length = 0; length <= 100; ++length) {
            // One byte more than the form is given, set to 0xAA, to catch a write past the end; at
            // length 0 it is the only byte and must survive.
            std::vector<std::uint8_t> out(length + 1, 0xAA);
            // Starting at 1000 gives pixels that differ: row1 begins at 232 and row2 at 3, so the
            // first result is (696 + 12) / 7 = 101. From byte 1024 on, row1 starts over at 0 and
            // row2 is 4.
            form(plan, std::span(input.row1).subspan(1000, length),
                 std::span(input.row2).subspan(1000, length), std::span(out).first(length));
            for (std::size_t i = 0; i < length; ++i) {
                ASSERT_EQ(out[i], (input.row1[1000 + i] * 3 + input.row2[1000 + i] * 4) / 7) << form_name;
            }
            EXPECT_EQ(out[length], 0xAA) << form_name << ": wrote past the end";
        }
    }
}

// A common factor cancels out, so weights from 2 and 2 up to 128 and 128, where the sum reaches
// 256, must give the bytes of 1 and 1. This goes through blend_row itself, not through each form.
TEST(blend_row, equal_weights_give_the_same_picture)
{
    const all_pairs input;
    std::vector<std::uint8_t> reference(65536);
    std::vector<std::uint8_t> out(65536);
    wmerge::blend_row(wmerge::make_blend_plan(1, 1), input.row1, input.row2, reference);
    for (std::uint16_t weight = 2; weight <= 128; ++weight) {
        wmerge::blend_row(wmerge::make_blend_plan(weight, weight), input.row1, input.row2, out);
        ASSERT_EQ(out, reference) << "weights " << weight;
    }
}

}  // namespace
