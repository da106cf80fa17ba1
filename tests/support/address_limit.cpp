/*
 * Runs a program under an address-space limit through a shell, and searches upward for the least
 * limit that lets it exit with status 0. The search repeats the whole run at every step in the
 * same folder, so what one run leaves there the next one finds.
 */
#include "tests/support/address_limit.h"

#include "tests/support/sanitized_build.h"
#include "tests/support/target.h"

namespace testing_support {

namespace {

constexpr long step_kib = 4 * 1024;
constexpr long most_kib = 1024 * 1024;

}  // namespace

std::optional<std::string> address_limit_unavailable()
{
    if (programs_sanitized()) return "a sanitizer's shadow memory takes the address space";
    if (target().windows) return "Windows has no limit on a process's address space";
    if (!target().emulator.empty()) return "the emulator's own address space would count";
    return std::nullopt;
}

program_result run_with_address_limit(const std::string& folder, long kib, const std::string& program,
                                      const std::vector<std::string>& args)
{
    // The shell takes the program as $0 and the arguments as "$@", so spaces in them are not
    // split. If ulimit fails, && skips the exec.
    std::vector<std::string> words{"-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\" \"$@\"",
                                   program};
    words.insert(words.end(), args.begin(), args.end());
    program_options options;
    options.folder = folder;
    return run_program("/bin/sh", words, options);
}

long least_address_limit(const std::string& folder, const std::string& program,
                         const std::vector<std::string>& args)
{
    // Tries 4096, 8192 and so on up to 1048576 KiB, at most 256 runs.
    for (long kib = step_kib; kib <= most_kib; kib += step_kib) {
        if (run_with_address_limit(folder, kib, program, args).exit_status == 0) return kib;
    }
    return 0;
}

}  // namespace testing_support
