#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "companions/formats/other_formats.h"
#include "companions/picinfo/format_facts.h"

// What a file holds, told from its first bytes and its size alone: a PIC file
// carries no marker, so its header and its size are all there is to go by.
namespace companions {

enum class survey_status { complete, short_of_both, between, long_file, other_format, unreadable };
enum class picture_kind { colour, mask, either, none };

struct survey {
    survey_status status;
    picture_kind kind;
    std::optional<std::uint16_t> width;  // none when there is no PIC header to read
    std::optional<std::uint16_t> height;
    std::optional<std::uint64_t> bytes;  // none for a file that could not be read
    // The other format the first bytes are those of: the whole answer for a
    // file whose size fits no PIC picture; beside a complete one, a note.
    std::optional<other_format> format;
    std::string reason;  // the system's, for an unreadable file
    // What the other format's header says, for a file of that format.
    std::optional<format_facts> facts;
};

// A file whose size fits a complete picture exactly is that picture, whatever
// its first bytes look like; any other file with another format's signature
// is a file of that format.
survey survey_file(std::span<const std::uint8_t> first_bytes, std::uint64_t size);
survey unreadable_file(std::string reason);

// The one line of text for a file, without its newline: "photo.pic: 640 x
// 480 colour picture, 921604 bytes, complete"; the name as messages show it
// (filters/shown_name.h).
std::string survey_line(std::string_view name, const survey& result);
// The file as one JSON object, with every member, null where it does not
// apply; width and height are the other format's where the file is one.
std::string survey_json(std::string_view name, const survey& result);

}  // namespace companions
