/*
 * Builds the messages about files as strings; nothing here prints or ends the run. The open,
 * create, write and read texts share failure(), which adds the system's reason, while the others
 * describe what a file holds. Names go through shown_name on the way in, so a control character in
 * a name cannot break up the message line.
 */
#include "filters/file_messages.h"

#include <cstring>

#include "filters/shown_name.h"
#include "filters/stream_names.h"
#include "pic/pic_header.h"

namespace filters {

namespace {

std::string failure(const char* doing, const std::string& name, int error)
{
    // A failure the system gave no reason for (a short write to a full disk
    // reports none on some systems) still names what failed.
    const std::string said = std::string("cannot ") + doing + " " + shown_name(name);
    // strerror is asked only about a real error number.
    if (error == 0) return said;
    return said + ": " + std::strerror(error);
}

}  // namespace

std::string input_name_of(const char* name)
{
    return names_standard_stream(name) ? "standard input" : shown_name(name);
}

std::string output_name_of(const char* name)
{
    return names_standard_stream(name) ? "standard output" : shown_name(name);
}

std::string cannot_open(const std::string& name, int error)
{
    return failure("open", name, error);
}

std::string cannot_create(const std::string& name, int error)
{
    return failure("create", name, error);
}

std::string cannot_write(const std::string& name, int error)
{
    return failure("write", name, error);
}

std::string cannot_read(const std::string& name, int error)
{
    return failure("read", name, error);
}

std::string truncated(const std::string& name)
{
    return shown_name(name) + " is truncated";
}

// The error decides: any non-zero number makes this a failed read, and only 0 lets the file be
// called truncated.
std::string short_input(const std::string& name, int error)
{
    return error != 0 ? cannot_read(name, error) : truncated(name);
}

std::string read_failure(const char* path, int error)
{
    // The name passes shown_name twice, here and in failure(). The second pass changes nothing,
    // because a quoted name holds only printable characters and such names come back as they are.
    return cannot_read(input_name_of(path), error);
}

std::string corrupt(const std::string& name, const std::string& reason)
{
    return shown_name(name) + " is corrupt: " + reason;
}

std::string not_supported(const std::string& name, const std::string& refusal)
{
    return shown_name(name) + ": " + refusal;
}

std::string size_above_limit(std::uint64_t width, std::uint64_t height)
{
    return "size " + std::to_string(width) + " x " + std::to_string(height) +
           " is not supported: a PIC picture's sides are at most " + std::to_string(pic::max_pic_side);
}

}  // namespace filters
