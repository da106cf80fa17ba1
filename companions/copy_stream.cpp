/*
 * Copies a set number of bytes through one fixed buffer: each pass writes what it read before it
 * checks for a short read, so memory use does not grow with the count.
 */
#include "companions/copy_stream.h"

#include <algorithm>
#include <array>

#include "pic/checked_io.h"

namespace ppm {

void copy_stream(const char* program, std::FILE* in, std::FILE* out, std::uint64_t count,
                 const char* truncated, const char* write_failure)
{
    // Calls share this one static block of 256 KiB, so two copies must not run at the same time.
    alignas(64) static std::array<std::uint8_t, std::size_t{1} << 18> block;
    for (std::uint64_t done = 0; done < count;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), count - done));
        const std::size_t got = std::fread(block.data(), 1, wanted, in);
        if (!pic::write_fully(out, std::span(block).first(got))) pic::fail(program, write_failure);
        if (got < wanted) pic::fail(program, truncated);
        done += got;
    }
}

}  // namespace ppm
