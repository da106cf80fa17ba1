/*
 * Judges a file by comparing its size with the two sizes its PIC header calls for, one byte a
 * pixel for a mask and bytes_per_pixel for colour, and words the result as a text line or a JSON
 * object. survey_file or unreadable_file makes the survey; the writers then go by its status,
 * which decides which optional members are set. survey_file leaves facts empty, so a caller that
 * has read another format's header adds them before writing.
 */
#include "companions/picinfo/pic_survey.h"

#include "companions/picinfo/facts_text.h"
#include "companions/picinfo/json_text.h"
#include "filters/shown_name.h"
#include "pic/pic_header.h"

namespace companions {

namespace {

std::string count_of_bytes(std::uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

const char* kind_id(picture_kind kind)
{
    switch (kind) {
        case picture_kind::colour:
            return "colour";
        case picture_kind::mask:
            return "mask";
        case picture_kind::either:
            return "either";
        case picture_kind::none:
            break;
    }
    return "none";
}

// Used for complete and long surveys, which both have a kind set, so none does not reach the final
// choice.
const char* kind_words(picture_kind kind)
{
    return kind == picture_kind::either ? "colour or mask picture"
           : kind == picture_kind::mask ? "mask picture"
                                        : "colour picture";
}

const char* status_id(survey_status status)
{
    switch (status) {
        case survey_status::complete:
            return "complete";
        case survey_status::short_of_both:
            return "short";
        case survey_status::between:
            return "between";
        case survey_status::long_file:
            return "long";
        case survey_status::other_format:
            return "other-format";
        case survey_status::unreadable:
            break;
    }
    return "unreadable";
}

// Width and height must be set. One side is widened first to make the product 64-bit: 65535 x
// 65535 is 4294836225, more than a 32-bit int holds.
std::uint64_t pixels_of(const survey& result)
{
    return std::uint64_t{*result.width} * *result.height;
}

std::uint64_t mask_bytes(const survey& result)
{
    return pic::pic_header_bytes + pixels_of(result);
}

std::uint64_t colour_bytes(const survey& result)
{
    return pic::pic_header_bytes + pic::bytes_per_pixel * pixels_of(result);
}

}  // namespace

// first_bytes must hold a whole header whenever size covers one, because a survey without a width
// is later reported as shorter than a header.
survey survey_file(std::span<const std::uint8_t> first_bytes, std::uint64_t size)
{
    survey result{survey_status::short_of_both, picture_kind::none, {}, {}, size, {}, {}, {}};
    const std::optional<other_format> format = recognise_other_format(first_bytes);
    if (size >= pic::pic_header_bytes && first_bytes.size() >= pic::pic_header_bytes) {
        const pic::pic_header header = pic::decode_pic_header(first_bytes.first<pic::pic_header_bytes>());
        result.width = header.width;
        result.height = header.height;
        const bool fits_mask = size == mask_bytes(result);
        const bool fits_colour = size == colour_bytes(result);
        // An exact PIC size outranks another format's opening bytes: such a file is complete and
        // merely notes the format. A picture with no pixels is a bare header, the same size for
        // both kinds, hence either.
        if (fits_mask || fits_colour) {
            result.status = survey_status::complete;
            result.kind = fits_mask && fits_colour ? picture_kind::either
                          : fits_mask              ? picture_kind::mask
                                                   : picture_kind::colour;
            result.format = format;
            return result;
        }
    }
    if (format) {
        result.status = survey_status::other_format;
        // These numbers came from reading another format's bytes as a PIC header, so they say
        // nothing of its picture.
        result.width.reset();
        result.height.reset();
        result.format = format;
        return result;
    }
    if (!result.width) return result;
    // Exact fits have returned by now. For 10 x 10 pixels, 60 bytes after the header keep the
    // initial short_of_both, 40 short of a mask; more than 100 but fewer than colour needs is
    // between.
    if (size > colour_bytes(result)) {
        result.status = survey_status::long_file;
        result.kind = pixels_of(result) == 0 ? picture_kind::either : picture_kind::colour;
    } else if (size > mask_bytes(result)) {
        result.status = survey_status::between;
    }
    return result;
}

survey unreadable_file(std::string reason)
{
    return {survey_status::unreadable, picture_kind::none, {}, {}, {}, {}, std::move(reason), {}};
}

std::string survey_line(std::string_view name, const survey& result)
{
    std::string line = filters::shown_name(name) + ": ";
    // This must come before the size is used: an unreadable file has no byte count to dereference.
    if (result.status == survey_status::unreadable) return line + result.reason;
    if (result.status == survey_status::other_format) {
        return line + names_of(*result.format).described + ", not a PIC picture" +
               (result.facts ? facts_line(*result.facts) : "");
    }
    const std::uint64_t size = *result.bytes;
    if (!result.width)
        return line + count_of_bytes(size) + ": " + count_of_bytes(pic::pic_header_bytes - size) +
               " short of a PIC header";
    const std::string dimensions = std::to_string(*result.width) + " x " + std::to_string(*result.height);
    switch (result.status) {
        case survey_status::complete:
            line += dimensions + " " + kind_words(result.kind) + ", " + count_of_bytes(size) + ", complete";
            if (result.format)
                line += std::string(" (it also begins as ") + names_of(*result.format).described + " does)";
            return line;
        case survey_status::long_file:
            return line + dimensions + " " + kind_words(result.kind) + " and " +
                   count_of_bytes(size - colour_bytes(result)) + " more";
        case survey_status::short_of_both:
            line += dimensions + ", " + count_of_bytes(size) + ": " +
                    count_of_bytes(mask_bytes(result) - size) + " short of a mask picture, ";
            break;
        // Only between is left here. The mask size is already passed, so the shared last line
        // tells just the colour shortfall.
        default:
            line += dimensions + ", " + count_of_bytes(size) + ": ";
            break;
    }
    return line + count_of_bytes(colour_bytes(result) - size) + " short of a colour picture";
}

std::string survey_json(std::string_view name, const survey& result)
{
    const auto number = [](const auto& value) {
        return value ? std::to_string(*value) : std::string("null");
    };
    // For another format the survey's own width and height are empty, so the size comes from its
    // facts, or is null without them. The null pointer still goes to facts_json_members, which
    // keeps the same members in every object.
    const format_facts* facts =
        result.status == survey_status::other_format && result.facts ? &*result.facts : nullptr;
    std::string object = "{\"name\": ";
    append_json_string(object, name);
    object += ", \"width\": " + (facts != nullptr ? number(facts->width) : number(result.width));
    object += ", \"height\": " + (facts != nullptr ? number(facts->height) : number(result.height));
    object += std::string(", \"kind\": \"") + kind_id(result.kind) + "\"";
    object += ", \"bytes\": " + number(result.bytes);
    object += std::string(", \"status\": \"") + status_id(result.status) + "\"";
    object += ", \"format\": ";
    if (result.format) {
        append_json_string(object, names_of(*result.format).id);
    } else {
        object += "null";
    }
    object += facts_json_members(facts);
    object += ", \"reason\": ";
    if (result.status == survey_status::unreadable) {
        append_json_string(object, result.reason);
    } else {
        object += "null";
    }
    return object + "}";
}

}  // namespace companions
