#include "filters/copy_stream.h"

#include <algorithm>

#include "pic/checked_io.h"
#include "pic/file_messages.h"

namespace filters {

void copy_stream(const char* program, std::FILE* in, const std::string& in_name, pic::output_file& out,
                 std::uint64_t count)
{
    for (std::uint64_t done = 0; done < count;) {
        const std::size_t wanted = out.to_boundary(
            static_cast<std::size_t>(std::min<std::uint64_t>(pic::output_page_bytes, count - done)), 1);
        const pic::read_result read = pic::read_bytes(in, out.room().first(wanted));
        out.commit(read.bytes);
        if (read.bytes < wanted) {
            pic::fail_keeping_written(
                program,
                (read.error != 0 ? pic::cannot_read(in_name, read.error) : pic::truncated(in_name)).c_str());
        }
        done += read.bytes;
    }
}

}  // namespace filters
