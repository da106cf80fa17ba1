/*
 * Parses the crop window and the fill colour by taking pieces off the front of a string view. The
 * helpers shorten the caller's view as they go, so each step starts where the last one ended. A
 * parser succeeds only when nothing is left over, and any mismatch gives no value rather than a
 * partial one.
 */
#include "companions/piccrop/crop_window.h"

namespace companions {

namespace {

// Sides and offsets beyond any picture's, far from overflowing the arithmetic.
constexpr std::size_t most_digits = 9;
constexpr std::uint64_t most_sample = 255;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The digits at the start of `text`, at least one and at most `most`, taken off it.
std::optional<std::uint64_t> take_number(std::string_view& text, std::size_t most)
{
    // The whole run of digits is counted before it is judged, so one that is too long is refused,
    // not split: ten digits with a limit of nine give nothing.
    std::size_t length = 0;
    while (length < text.size() && is_digit(text[length])) ++length;
    if (length == 0 || length > most) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text.substr(0, length)) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    text.remove_prefix(length);
    return value;
}

// The sign is required, as it is what separates the offsets: "+12-7" gives 12 and leaves "-7" for
// the next call.
std::optional<std::int64_t> take_offset(std::string_view& text)
{
    if (text.empty() || (text.front() != '+' && text.front() != '-')) return std::nullopt;
    const bool negative = text.front() == '-';
    text.remove_prefix(1);
    const std::optional<std::uint64_t> value = take_number(text, most_digits);
    if (!value) return std::nullopt;
    return negative ? -static_cast<std::int64_t>(*value) : static_cast<std::int64_t>(*value);
}

}  // namespace

std::optional<crop_window> parse_crop_window(std::string_view text)
{
    const std::optional<std::uint64_t> width = take_number(text, most_digits);
    if (!width || text.empty() || text.front() != 'x') return std::nullopt;
    text.remove_prefix(1);
    const std::optional<std::uint64_t> height = take_number(text, most_digits);
    if (!height || *width == 0 || *height == 0) return std::nullopt;
    crop_window window{*width, *height};
    if (text.empty()) return window;
    const std::optional<std::int64_t> left = take_offset(text);
    // The second offset is tried only after a first, and both must be there: "100x50+5" is
    // refused, as is "100x50+5+5z" for its leftover letter.
    const std::optional<std::int64_t> top = left ? take_offset(text) : std::nullopt;
    if (!top || !text.empty()) return std::nullopt;
    window.left = *left;
    window.top = *top;
    return window;
}

std::optional<std::vector<std::uint8_t>> parse_fill(std::string_view text, int channels)
{
    std::vector<std::uint8_t> pixel;
    for (int channel = 0; channel < channels; ++channel) {
        if (channel > 0) {
            if (text.empty() || text.front() != ',') return std::nullopt;
            text.remove_prefix(1);
        }
        // Three digits hold every sample; "0255" is no sample.
        const std::optional<std::uint64_t> value = take_number(text, 3);
        // Three digits reach 999, so the range still needs checking: 256 is refused here.
        if (!value || *value > most_sample) return std::nullopt;
        pixel.push_back(static_cast<std::uint8_t>(*value));
    }
    // A value too many is caught here: "1,2,3,4" for three channels leaves ",4".
    if (!text.empty()) return std::nullopt;
    return pixel;
}

}  // namespace companions
