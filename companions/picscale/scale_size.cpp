/*
 * Turns size text into a request, and a request plus a picture's dimensions into output
 * dimensions. A nonzero percent_numerator marks a percentage and a side of 0 one left out, so
 * parsing refuses zeros and the sizing functions branch on these fields. Exact sizes use integer
 * arithmetic, while fitting uses doubles.
 */
#include "companions/picscale/scale_size.h"

#include <algorithm>
#include <cmath>

namespace companions {

namespace {

// Sides beyond any picture's, still far from overflowing the arithmetic.
constexpr std::size_t most_side_digits = 9;
constexpr std::size_t most_percent_digits = 7;
constexpr std::size_t most_fraction_digits = 4;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits only, at least one and at most `most`.
std::optional<std::uint64_t> number(std::string_view digits, std::size_t most)
{
    if (digits.empty() || digits.size() > most) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// round(value * numerator / denominator), halves up, at least 1.
std::uint64_t rounded_at_least_one(std::uint64_t value, std::uint64_t numerator, std::uint64_t denominator)
{
    // Adding half the divisor before the truncating division rounds halves up: 3 at 50/100 gives
    // (300 + 100) / 200 = 2.
    return std::max<std::uint64_t>(1, (2 * value * numerator + denominator) / (2 * denominator));
}

std::optional<size_request> parse_percentage(std::string_view text)
{
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    // "50." is refused here, while "50" has no point and passes with an empty fraction; ".5" fails
    // below for its empty whole part.
    if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
    const auto whole_value = number(whole, most_percent_digits);
    const auto fraction_value =
        fraction.empty() ? std::optional<std::uint64_t>(0) : number(fraction, most_fraction_digits);
    if (!whole_value || !fraction_value) return std::nullopt;
    size_request request;
    request.percent_denominator = 100;
    // The fraction's length sets the denominator, so its leading zeros count: "12.5" becomes 125 /
    // 1000 and "0.05" becomes 5 / 10000.
    for (std::size_t i = 0; i < fraction.size(); ++i) request.percent_denominator *= 10;
    request.percent_numerator = *whole_value * (request.percent_denominator / 100) + *fraction_value;
    if (request.percent_numerator == 0) return std::nullopt;
    return request;
}

}  // namespace

std::optional<size_request> parse_size(std::string_view text)
{
    if (!text.empty() && text.back() == '%') return parse_percentage(text.substr(0, text.size() - 1));
    // Splits at the first x; a second one lands in the height, where number refuses it as a
    // non-digit.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const std::string_view width = text.substr(0, x);
    const std::string_view height = text.substr(x + 1);
    if (width.empty() && height.empty()) return std::nullopt;
    size_request request;
    if (!width.empty()) {
        const auto value = number(width, most_side_digits);
        if (!value || *value == 0) return std::nullopt;
        request.width = *value;
    }
    if (!height.empty()) {
        const auto value = number(height, most_side_digits);
        if (!value || *value == 0) return std::nullopt;
        request.height = *value;
    }
    return request;
}

scaled_size size_for(const size_request& request, std::uint32_t width, std::uint32_t height)
{
    if (request.percent_numerator != 0) {
        return {rounded_at_least_one(width, request.percent_numerator, request.percent_denominator),
                rounded_at_least_one(height, request.percent_numerator, request.percent_denominator)};
    }
    // A parsed side has at most nine digits, so twice its product with a 32-bit side stays below
    // 2^63.
    if (request.height == 0) return {request.width, rounded_at_least_one(request.width, height, width)};
    if (request.width == 0) return {rounded_at_least_one(request.height, width, height), request.height};
    return {request.width, request.height};
}

std::optional<scaled_size> fitted_size(const size_request& box, std::uint32_t width, std::uint32_t height)
{
    if (box.percent_numerator != 0) return std::nullopt;
    const double across = static_cast<double>(box.width) / width;
    const double down = static_cast<double>(box.height) / height;
    // A side left out gives a ratio of 0, which min would pick, so the other ratio is used alone.
    // A 640x480 box and a 1000x500 picture give min(0.64, 0.96), hence 640x320; a scale above 1
    // enlarges.
    const double scale = box.width == 0 ? down : box.height == 0 ? across : std::min(across, down);
    const auto side = [scale](std::uint32_t from) {
        return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::floor(scale * from + 0.5)));
    };
    return scaled_size{side(width), side(height)};
}

scaled_size no_larger(scaled_size size, std::uint32_t width, std::uint32_t height)
{
    // Each side is limited separately: 200x50 for a 100x100 picture becomes 100x50.
    return {std::min<std::uint64_t>(size.width, width), std::min<std::uint64_t>(size.height, height)};
}

}  // namespace companions
