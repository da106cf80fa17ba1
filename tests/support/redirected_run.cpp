/*
 * Opens a run's three standard streams as files and hands the descriptors to run_program. With
 * output and error given this way, run_program makes no pipes for them and its texts stay empty,
 * so just the ending is returned.
 */
#include "tests/support/redirected_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace testing_support {

namespace {

int open_stream(const std::filesystem::path& folder, const std::string& name, bool for_writing)
{
    // An absolute name replaces the folder when joined: "/dev/full" stays "/dev/full", while
    // "out.txt" lands in the folder.
    const std::filesystem::path path = name.empty() ? "/dev/null" : folder / name;
    const int descriptor =
        for_writing ? open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644) : open(path.c_str(), O_RDONLY);
    if (descriptor < 0) throw std::runtime_error("cannot open " + path.string());
    return descriptor;
}

}  // namespace

ending run_redirected(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& folder, const redirection& streams)
{
    program_options options;
    options.folder = folder;
    options.descriptors = {open_stream(folder, streams.in, false), open_stream(folder, streams.out, true),
                           open_stream(folder, streams.err, true)};
    const program_result result = run_program(program, args, options);
    // The program held its own copies; these are the test's.
    for (const int descriptor : options.descriptors) close(descriptor);
    return {result.exit_status, result.signal};
}

}  // namespace testing_support
