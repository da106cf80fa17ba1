/*
 * Puts the facts read from a picture file's header into words for a person and into JSON members.
 * For the words, details() picks a function by format, and facts_line adds what is wrong with the
 * header. The word functions read optional facts without testing them, relying on details() to
 * call them only once the width, or for netpbm the magic, is known. The JSON side needs no such
 * care, since it writes null for a missing fact.
 */
#include "companions/picinfo/facts_text.h"

#include <optional>

#include "companions/picinfo/json_text.h"

namespace companions {

namespace {

// Both sides must be set. Callers test only the width, so whatever fills in the facts has to set
// the height with it.
std::string size_words(const format_facts& facts)
{
    return std::to_string(*facts.width) + " x " + std::to_string(*facts.height);
}

// Needs colour type, bit depth, interlacing and alpha set along with the size. A typical result is
// "640 x 480, RGB, 8-bit, not interlaced".
std::string png_words(const format_facts& facts)
{
    const std::string& type = *facts.colour_type;
    const std::string colour = type == "gray"         ? "gray"
                               : type == "rgb"        ? "RGB"
                               : type == "palette"    ? "palette"
                               : type == "gray-alpha" ? "gray with alpha"
                                                      : "RGB with alpha";
    std::string words = size_words(facts) + ", " + colour + ", " + std::to_string(*facts.bit_depth) +
                        "-bit, " + (*facts.interlaced ? "interlaced" : "not interlaced");
    // A type with its own alpha channel already says so in its name, so this is added only where
    // the transparency comes from elsewhere.
    if (*facts.alpha && type.find("alpha") == std::string::npos) words += ", alpha from a tRNS chunk";
    return words;
}

std::string jpeg_words(const format_facts& facts)
{
    std::string words = size_words(facts) + ", " + std::to_string(*facts.channels) +
                        (*facts.channels == 1 ? " component, " : " components, ") + *facts.coding +
                        (*facts.arithmetic ? ", arithmetic-coded, " : ", ") +
                        std::to_string(*facts.bit_depth) + "-bit, ";
    if (!facts.orientation) return words + "no EXIF orientation";
    words += "EXIF orientation " + std::to_string(*facts.orientation);
    // Orientation 1 is the upright one and needs no second size. For any other, both oriented
    // sides must be set: orientation 6 on a 4000 x 3000 picture, with its sides swapped, ends in
    // "turned 3000 x 4000".
    if (*facts.orientation != 1)
        words += ", turned " + std::to_string(*facts.oriented_width) + " x " +
                 std::to_string(*facts.oriented_height);
    return words;
}

std::string netpbm_words(const format_facts& facts)
{
    // The digit of the magic, "P1" to "P7", picks the name. 1 to 3 are the plain forms and 4 to 6
    // the binary ones, in the same order: P2 gives "plain PGM" and P5 gives "PGM", both from index
    // 1.
    const char kind = (*facts.magic)[1];
    const char* names[] = {"PBM", "PGM", "PPM"};
    std::string words = *facts.magic + " (" +
                        (kind == '7'   ? std::string("PAM")
                         : kind <= '3' ? std::string("plain ") + names[kind - '1']
                                       : std::string(names[kind - '4'])) +
                        ")";
    // The magic can be known without the size, and the words then end after the name, as in "P5
    // (PGM)".
    if (!facts.width) return words;
    words += ", " + size_words(facts);
    if (kind == '7')
        words += ", " + std::to_string(*facts.channels) + (*facts.channels == 1 ? " channel" : " channels");
    if (facts.maxval) words += ", maxval " + std::to_string(*facts.maxval);
    if (facts.alpha && *facts.alpha) words += ", with alpha";
    return words;
}

// Gives an empty string when too little is known to describe the picture; facts_line relies on
// that to leave out the joining words.
std::string details(const format_facts& facts)
{
    switch (facts.format) {
        case other_format::png:
            return facts.width ? png_words(facts) : "";
        case other_format::jpeg:
            return facts.width ? jpeg_words(facts) : "";
        case other_format::netpbm:
            return facts.magic ? netpbm_words(facts) : "";
        default:
            if (!facts.width) return "";
            return size_words(facts) + (facts.alpha && *facts.alpha ? ", with alpha" : "");
    }
}

template <typename T>
std::string json_number(const std::optional<T>& value)
{
    return value ? std::to_string(*value) : "null";
}

std::string json_truth(const std::optional<bool>& value)
{
    return value ? (*value ? "true" : "false") : "null";
}

// A missing text becomes a bare null, unlike a text that happens to read "null", which goes
// through the string writer.
std::string json_text(const std::optional<std::string>& value)
{
    if (!value) return "null";
    std::string text;
    append_json_string(text, *value);
    return text;
}

const char* state_id(header_state state)
{
    switch (state) {
        case header_state::complete:
            return "complete";
        case header_state::cut:
            return "cut";
        case header_state::damaged:
            break;
    }
    // Standing after the switch, this return also covers a value outside the listed states.
    return "damaged";
}

}  // namespace

// The result is meant to follow other text, so it brings its own ": ", or is empty when there is
// nothing to say. A header cut before any fact was found gives ": its header is cut short (...)",
// without the "but".
std::string facts_line(const format_facts& facts)
{
    std::string words = details(facts);
    if (facts.state != header_state::complete) {
        if (!words.empty()) words += ", but ";
        words += std::string("its header is ") +
                 (facts.state == header_state::cut ? "cut short" : "damaged") + " (" + facts.problem + ")";
    }
    return words.empty() ? "" : ": " + words;
}

// Each member starts with a comma, so the result must follow at least one member of an object that
// the caller opens and closes. All the keys are written whatever the format, with null where a
// fact does not apply.
std::string facts_json_members(const format_facts* facts)
{
    // Lets the lines below read through one reference whether or not facts were given; the format
    // named here is not written out.
    const format_facts none{other_format::png};
    const format_facts& f = facts != nullptr ? *facts : none;
    std::string members;
    members += ", \"header\": ";
    if (facts != nullptr) {
        append_json_string(members, state_id(f.state));
    } else {
        members += "null";
    }
    // The problem is given only for a header that is not complete, and is null otherwise.
    members +=
        ", \"problem\": " +
        json_text(f.state == header_state::complete ? std::nullopt : std::optional<std::string>(f.problem));
    members += ", \"channels\": " + json_number(f.channels);
    members += ", \"bit_depth\": " + json_number(f.bit_depth);
    members += ", \"colour_type\": " + json_text(f.colour_type);
    members += ", \"interlaced\": " + json_truth(f.interlaced);
    members += ", \"alpha\": " + json_truth(f.alpha);
    members += ", \"coding\": " + json_text(f.coding);
    members += ", \"arithmetic\": " + json_truth(f.arithmetic);
    members += ", \"orientation\": " + json_number(f.orientation);
    members += ", \"oriented_width\": " + json_number(f.oriented_width);
    members += ", \"oriented_height\": " + json_number(f.oriented_height);
    members += ", \"magic\": " + json_text(f.magic);
    members += ", \"maxval\": " + json_number(f.maxval);
    return members;
}

}  // namespace companions
