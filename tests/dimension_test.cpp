/*
 * Checks the reading of a picture's side from text through a table of strings, each paired with
 * the number expected or with nullopt for a refusal, which one parameterized test compares with
 * what the function returns.
 */
#include "convert/dimension.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct dimension_case {
    std::string text;
    std::optional<std::uint16_t> value;
};

// The quotes make an empty text or a stray space visible when a case fails.
void PrintTo(const dimension_case& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class read_dimension : public ::testing::TestWithParam<dimension_case> {};

TEST_P(read_dimension, takes_plain_decimal_from_0_to_65535_only)
{
    // Comparing optionals checks refusal and value at once. The convert:: is needed, as the
    // fixture has the function's name.
    EXPECT_EQ(convert::read_dimension(GetParam().text), GetParam().value);
}

// Two of the large values catch wrapping: 4294967296 is 2^32 and would become 0 in 32 bits, and
// 18446744073709551617 is 2^64 + 1 and would become 1 in 64.
INSTANTIATE_TEST_SUITE_P(
    cases, read_dimension,
    ::testing::Values(dimension_case{"0", 0}, dimension_case{"1", 1}, dimension_case{"640", 640},
                      dimension_case{"65535", 65535}, dimension_case{"007", 7},
                      dimension_case{"0000000000000000000065535", 65535},
                      dimension_case{"65536", std::nullopt}, dimension_case{"99999", std::nullopt},
                      dimension_case{"4294967296", std::nullopt},
                      dimension_case{"18446744073709551617", std::nullopt}, dimension_case{"", std::nullopt},
                      dimension_case{"-1", std::nullopt}, dimension_case{"+5", std::nullopt},
                      dimension_case{" 5", std::nullopt}, dimension_case{"5 ", std::nullopt},
                      dimension_case{"12abc", std::nullopt}, dimension_case{"0x10", std::nullopt},
                      dimension_case{"1e3", std::nullopt}, dimension_case{"3.0", std::nullopt},
                      dimension_case{"1,000", std::nullopt}, dimension_case{"\xd9\xa3", std::nullopt}));

}  // namespace
