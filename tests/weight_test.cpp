#include "wmerge/weight.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct weight_case {
    std::string text;
    std::optional<int> value;
};

class read_weight : public ::testing::TestWithParam<weight_case> {};

TEST_P(read_weight, reads_like_percent_d)
{
    EXPECT_EQ(wmerge::read_weight(GetParam().text.c_str()), GetParam().value) << GetParam().text;
}

// Numbers beyond 16 bits come back outside the valid range instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    cases, read_weight,
    ::testing::Values(weight_case{"3", 3}, weight_case{"12abc", 12}, weight_case{" \t\n7", 7},
                      weight_case{"+5", 5}, weight_case{"-1", -1}, weight_case{"0", 0},
                      weight_case{"0x10", 0}, weight_case{"256", 256}, weight_case{"007", 7},
                      weight_case{"65535", 65535}, weight_case{"65536", 65536}, weight_case{"65537", 65536},
                      weight_case{"-65537", -65536}, weight_case{"99999999999999999999", 65536},
                      weight_case{"", std::nullopt}, weight_case{"abc", std::nullopt},
                      weight_case{"-", std::nullopt}, weight_case{"+ 5", std::nullopt},
                      weight_case{"  ", std::nullopt}, weight_case{"x12", std::nullopt}));

}  // namespace
