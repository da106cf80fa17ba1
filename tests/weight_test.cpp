/*
 * Checks how wmerge reads a weight from its argument text, one table row per case: leading white
 * space and a sign are accepted, and reading ends at the first character that is no digit.
 */
#include "wmerge/weight.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct weight_case {
    std::string title;
    std::string text;
    // Empty where the text holds no number at all. That differs from 0: "0x10" gives 0, from the
    // digit before the x, while "abc" gives no value.
    std::optional<int> value;
};

// GoogleTest finds this by argument-dependent lookup and prints the title in place of the struct's
// raw bytes.
void PrintTo(const weight_case& c, std::ostream* os)
{
    *os << c.title;
}

class read_weight : public ::testing::TestWithParam<weight_case> {};

TEST_P(read_weight, reads_like_percent_d)
{
    // The text is added to the message because a failure otherwise shows only the two values.
    EXPECT_EQ(wmerge::read_weight(GetParam().text.c_str()), GetParam().value) << GetParam().text;
}

// Numbers beyond 16 bits come back outside the valid range instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    cases, read_weight,
    ::testing::Values(weight_case{"one_digit", "3", 3}, weight_case{"digits_then_letters", "12abc", 12},
                      weight_case{"white_space_first", " \t\n7", 7}, weight_case{"plus_sign", "+5", 5},
                      weight_case{"minus_sign", "-1", -1}, weight_case{"zero", "0", 0},
                      weight_case{"hex_prefix_reads_as_0", "0x10", 0}, weight_case{"above_255", "256", 256},
                      weight_case{"leading_zeros", "007", 7}, weight_case{"largest_16_bit", "65535", 65535},
                      weight_case{"first_above_16_bits", "65536", 65536},
                      weight_case{"above_16_bits_stops", "65537", 65536},
                      weight_case{"below_16_bits_stops", "-65537", -65536},
                      weight_case{"twenty_digits", "99999999999999999999", 65536},
                      weight_case{"empty", "", std::nullopt}, weight_case{"letters", "abc", std::nullopt},
                      weight_case{"sign_alone", "-", std::nullopt},
                      weight_case{"space_after_sign", "+ 5", std::nullopt},
                      weight_case{"spaces_only", "  ", std::nullopt},
                      weight_case{"letter_first", "x12", std::nullopt}),
    [](const auto& info) { return info.param.title; });

}  // namespace
