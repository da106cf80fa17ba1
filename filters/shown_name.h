#pragma once

#include <string>
#include <string_view>

// A file name as a message shows it. A name that holds a control character or
// a byte that is not UTF-8 would move a terminal's cursor, change its colours
// or garble the line, so it is shown quoted for a POSIX shell, as the system's
// listings quote such names: printable runs in '...', the rest in $'...' with
// C escapes ('n'$'\n''l'$'\033''[2J.pic'), which pasted into a shell gives the
// name back. Any other name is shown as it is, quotes and spaces included.
namespace filters {

std::string shown_name(std::string_view name);

}  // namespace filters
