/*
 * Holds the steps that open and close a run around a program's own work. start_program comes
 * first, so that the standard descriptors are settled before anything is opened or printed. The
 * help and version answers end the run themselves, after finish_standard_output has made sure that
 * their lines went out.
 */
#include "filters/program_start.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "filters/command_line.h"
#include "filters/file_messages.h"
#include "pic/run.h"

namespace filters {

void start_program(int argc, char** argv)
{
    if (!pic::start_run()) {
        std::fputs("cannot open the null device for a closed standard descriptor\n", stderr);
        pic::end_process(1);
    }
    watch_named_files(arguments_of(argc, argv));
}

const char* project_version()
{
    return PICTOOLS_VERSION;
}

void answer_help_or_version(int argc, char** argv, const program_description& description)
{
    // With a further argument, "--help" is left for the program's own parsing.
    if (argc != 2) return;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(description.usage_line, stdout);
        std::fputs(description.help, stdout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (pictools) %s\n", description.name, project_version());
    } else {
        return;
    }
    finish_standard_output(description.name);
    pic::end_process(0);
}

void finish_standard_output(const char* program)
{
    // Cleared so that an old error is not given as the reason.
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        if (!pic::standard_output_was_closed()) return;
        errno = EBADF;
    }
    // ferror can report an earlier failed write while errno is still 0; EIO then gives the message
    // a reason.
    const int error = errno != 0 ? errno : EIO;
    pic::fail(program, cannot_write(output_name_of(nullptr), error).c_str());
}

}  // namespace filters
