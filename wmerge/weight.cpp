/*
 * Turns the leading number of a text into a signed int, clamped to 65536 either way.
 */
#include "wmerge/weight.h"

#include "pic/c_text.h"

namespace wmerge {

namespace {

constexpr int beyond_16_bits = 65536;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<int> read_weight(const char* text)
{
    while (pic::is_c_space(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    if (!is_digit(*text)) return std::nullopt;
    int magnitude = 0;
    for (; is_digit(*text); ++text) {
        // Digits stop counting once the value reaches 65536, so it never exceeds 655359 and cannot
        // overflow: "70000" gives 70000, clamped below.
        if (magnitude < beyond_16_bits) magnitude = magnitude * 10 + (*text - '0');
    }
    if (magnitude > beyond_16_bits) magnitude = beyond_16_bits;
    return negative ? -magnitude : magnitude;
}

}  // namespace wmerge
