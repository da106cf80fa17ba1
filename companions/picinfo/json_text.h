#pragma once

#include <string>
#include <string_view>

namespace companions {

// Appends `text` as a JSON string, quotes included. Bytes that are not UTF-8
// become U+FFFD, one for each maximal part of a broken sequence, as the common
// decoders replace them; control characters are escaped.
void append_json_string(std::string& out, std::string_view text);

}  // namespace companions
