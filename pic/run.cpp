/*
 * Keeps two flags for the current run: whether standard error must stay silent, and whether
 * standard output came closed. start_run sets both anew, so it has to precede the watch calls,
 * which can only switch messages off. Failures print subject to the first flag, then leave through
 * end_process.
 */
#include "pic/run.h"

#include <cstdlib>
#include <optional>

#include "pic/exit_list.h"
#include "pic/platform.h"

namespace pic {

namespace {

bool errors_withheld = false;
bool output_was_closed = false;

}  // namespace

bool start_run()
{
    errors_withheld = false;
    const std::optional<platform::reopened_descriptors> reopened = platform::open_standard_descriptors();
    // An empty result, when reopening failed, leaves this false.
    output_was_closed = reopened && reopened->output;
    return reopened.has_value();
}

bool standard_output_was_closed()
{
    return output_was_closed;
}

void watch_input(std::FILE* input)
{
    if (platform::same_stored_file(platform::identity_of(stderr), platform::identity_of(input)))
        errors_withheld = true;
}

void watch_named_file(const char* path)
{
    if (errors_withheld) return;
    const platform::file_identity error_file = platform::identity_of(stderr);
    // The storage test comes first, so path is not looked up when standard error is no stored
    // file.
    if (error_file.storage && platform::same_stored_file(error_file, platform::identity_of(path)))
        errors_withheld = true;
}

void print_error(const char* text)
{
    if (!errors_withheld) std::fputs(text, stderr);
}

void fail(const char* program, const char* message, const char* usage_line)
{
    if (usage_line != nullptr) print_error(usage_line);
    if (!errors_withheld) std::fprintf(stderr, "%s: %s\n", program, message);
    end_process(1);
}

void fail_keeping_written(const char* program, const char* message)
{
    // Has to come before fail, which never returns.
    write_pending_outputs();
    fail(program, message);
}

#ifdef PICTOOLS_CATCHABLE_EXIT

void end_process(int status)
{
    give_back_at_end();
    close_listed_inputs();
    // The throw bypasses the flushing that std::exit does in the other build.
    std::fflush(stdout);
    std::fflush(stderr);
    throw process_exit{status};
}

#else

void end_process(int status)
{
    give_back_at_end();
    std::exit(status);
}

#endif

}  // namespace pic
