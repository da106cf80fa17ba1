#include "pic/program_info.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pic/checked_io.h"
#include "pic/file_messages.h"
#include "pic/process_exit.h"

namespace pic {

const char* project_version()
{
    return PICTOOLS_VERSION;
}

void answer_help_or_version(int argc, char** argv, const program_description& description)
{
    if (argc != 2) return;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(description.usage_line, stdout);
        std::fputs(description.help, stdout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (pictools) %s\n", description.name, project_version());
    } else {
        return;
    }
    // A full device or a closed pipe lost the answer: say so where it can be seen.
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) end_process(0);
    const int error = errno != 0 ? errno : EIO;
    fail(description.name, cannot_write("standard output", error).c_str());
}

}  // namespace pic
