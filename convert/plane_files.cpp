/*
 * Opens three byte planes, reads them in step and words the errors for planes whose length does
 * not match the given size. The plane_files value from open_plane_files carries the streams and
 * the expected pixel count through the other calls. The caller repeats read_plane_block, passing
 * how many pixels are already done, and then calls refuse_longer_planes and close_plane_files. The
 * stream positions are shared state, so blocks must be read in order.
 */
#include "convert/plane_files.h"

#include <cerrno>

#include "filters/file_messages.h"
#include "filters/filter_frame.h"
#include "filters/shown_name.h"
#include "pic/checked_io.h"
#include "pic/platform.h"
#include "pic/run.h"

namespace convert {

namespace {

std::string dimensions(const plane_files& files)
{
    return std::to_string(files.size.width) + " x " + std::to_string(files.size.height);
}

}  // namespace

plane_files open_plane_files(const char* program, const std::string& base, pic::pic_header size)
{
    // Widened before multiplying: 65535 x 65535 is 4294836225, more than a 32-bit int can hold.
    plane_files files{program, {}, size, std::uint64_t{size.width} * size.height};
    for (std::size_t i = 0; i < files.planes.size(); ++i) {
        plane_file& plane = files.planes[i];
        plane.name = base + plane_extensions[i];
        plane.stream = pic::open_for_reading(plane.name.c_str());
        if (plane.stream == nullptr) pic::fail(program, filters::cannot_open(plane.name, errno).c_str());
        filters::refuse_terminal_input(program, plane.stream);
    }
    // A second pass, so that a plane that cannot be opened is reported before another one's wrong
    // size.
    for (const plane_file& plane : files.planes) {
        const auto held = pic::platform::regular_file_size(plane.stream);
        if (held && *held != files.pixels)
            pic::fail(program, plane_size_failure(files, plane, *held).c_str());
    }
    return files;
}

std::string plane_size_failure(const plane_files& files, const plane_file& plane, std::uint64_t held)
{
    return filters::shown_name(plane.name) + " holds " + std::to_string(held) +
           (held == 1 ? " byte" : " bytes") + ", not the " + std::to_string(files.pixels) + " of " +
           dimensions(files);
}

plane_block read_plane_block(const plane_files& files, std::uint64_t done,
                             std::span<const std::span<std::uint8_t>, 3> buffers, std::size_t pixels)
{
    plane_block block{pixels, nullptr, 0};
    for (std::size_t i = 0; i < files.planes.size(); ++i) {
        const plane_file& plane = files.planes[i];
        const pic::read_result read = pic::read_bytes(plane.stream, buffers[i].first(pixels));
        if (read.bytes < block.pixels) block.pixels = read.bytes;
        // Only the first short plane is kept, while the minimum covers all three. With 10 wanted
        // and 10, 7 and 5 delivered, pixels ends as 5 and green is named with done + 7 bytes.
        if (read.bytes < pixels && block.short_plane == nullptr)
            block = {block.pixels, &plane, done + read.bytes, read.error};
    }
    return block;
}

std::string short_plane_failure(const plane_files& files, const plane_block& block)
{
    // After a read error the byte count says nothing about the plane's real length.
    if (block.read_error != 0)
        return filters::read_failure(block.short_plane->name.c_str(), block.read_error);
    return plane_size_failure(files, *block.short_plane, block.short_plane_held);
}

void refuse_longer_planes(const plane_files& files)
{
    // The blocks asked for no byte past files.pixels, so one more byte delivered here proves a
    // surplus.
    for (const plane_file& plane : files.planes) {
        std::uint8_t byte = 0;
        const pic::read_result read = pic::read_bytes(plane.stream, std::span(&byte, 1));
        if (read.error != 0)
            pic::fail_keeping_written(files.program,
                                      filters::read_failure(plane.name.c_str(), read.error).c_str());
        if (read.bytes == 0) continue;
        pic::fail_keeping_written(files.program,
                                  (filters::shown_name(plane.name) + " holds more than the " +
                                   std::to_string(files.pixels) + " bytes of " + dimensions(files))
                                      .c_str());
    }
}

void close_plane_files(plane_files& files)
{
    for (plane_file& plane : files.planes) pic::close_input(plane.stream);
}

}  // namespace convert
