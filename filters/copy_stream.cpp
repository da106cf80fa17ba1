#include "filters/copy_stream.h"

#include <algorithm>
#include <cerrno>

#include "pic/checked_io.h"
#include "pic/file_messages.h"

namespace filters {

void copy_stream(const char* program, std::FILE* in, const std::string& in_name, pic::output_file& out,
                 std::uint64_t count)
{
    for (std::uint64_t done = 0; done < count;) {
        const std::size_t wanted = out.to_boundary(
            static_cast<std::size_t>(std::min<std::uint64_t>(pic::output_page_bytes, count - done)), 1);
        const std::size_t got = std::fread(out.room().data(), 1, wanted, in);
        out.commit(got);
        if (got < wanted) {
            const int error = errno;
            const bool failed = std::ferror(in) != 0;
            out.drain();
            pic::fail(program, (failed ? pic::cannot_read(in_name, error) : pic::truncated(in_name)).c_str());
        }
        done += got;
    }
}

}  // namespace filters
