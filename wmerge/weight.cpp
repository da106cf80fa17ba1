#include "wmerge/weight.h"

namespace wmerge {

namespace {

constexpr int beyond_16_bits = 65536;

bool is_c_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<int> read_weight(const char* text)
{
    while (is_c_space(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    if (!is_digit(*text)) return std::nullopt;
    int magnitude = 0;
    for (; is_digit(*text); ++text) {
        if (magnitude < beyond_16_bits) magnitude = magnitude * 10 + (*text - '0');
    }
    if (magnitude > beyond_16_bits) magnitude = beyond_16_bits;
    return negative ? -magnitude : magnitude;
}

}  // namespace wmerge
