#include "filters/copy_stream.h"

#include <algorithm>

#include "pic/checked_io.h"

namespace filters {

void copy_stream(const char* program, std::FILE* in, pic::output_file& out, std::uint64_t count,
                 const char* truncated)
{
    for (std::uint64_t done = 0; done < count;) {
        const std::size_t wanted = out.to_boundary(
            static_cast<std::size_t>(std::min<std::uint64_t>(pic::output_page_bytes, count - done)), 1);
        const std::size_t got = std::fread(out.room().data(), 1, wanted, in);
        out.commit(got);
        if (got < wanted) {
            out.drain();
            pic::fail(program, truncated);
        }
        done += got;
    }
}

}  // namespace filters
