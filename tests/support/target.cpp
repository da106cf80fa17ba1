/*
 * Decides how a program is started: directly, or under the emulator that the environment names.
 * target_command and host_command build the words to execute, and both pass the arguments through
 * host_words, because an argument may itself be a program built beside the tests. Under an
 * emulator such an argument becomes a small launcher script, whose text comes from target_command
 * again, this time with no arguments.
 */
#include "tests/support/target.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

// An unset variable and an empty one read the same.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Splits on white space with no regard for quotes: "qemu-x -L /lib" gives three words, and a path
// holding a space would be cut in two.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> split;
    for (std::string word; stream >> word;) split.push_back(word);
    return split;
}

test_target target_from_environment()
{
    test_target found;
    found.program_dir = environment("PICTOOLS_PROGRAM_DIR");
    found.emulator = words(environment("PICTOOLS_EMULATOR"));
    found.windows = environment("PICTOOLS_TARGET_SYSTEM") == "windows";
    found.sanitized = environment("PICTOOLS_PROGRAMS_SANITIZED") == "1";
    return found;
}

}  // namespace

const test_target& target()
{
    // Read once, at the first call; later changes to the environment have no effect.
    static const test_target found = target_from_environment();
    return found;
}

bool built_beside_tests(const std::filesystem::path& program)
{
    // The folder of the running test binary, with links resolved, so the comparison below needs
    // canonical paths on both sides.
    static const std::filesystem::path tests_folder =
        std::filesystem::canonical("/proc/self/exe").parent_path();
    std::error_code unknown;
    // The error_code form makes a path that does not exist answer false instead of throwing. A
    // relative path is resolved against the test's current folder.
    const std::filesystem::path found = std::filesystem::canonical(program, unknown);
    return !unknown && found.parent_path() == tests_folder;
}

std::filesystem::path target_program(const std::filesystem::path& built)
{
    const test_target& on = target();
    if (on.program_dir.empty()) return built;
    // The stem drops an extension before program_file_name adds the target's: "build/picscale"
    // becomes "picscale.exe" in program_dir on Windows.
    return on.program_dir / program_file_name(built.stem().string());
}

namespace {

std::string shell_quoted(const std::string& word)
{
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            // A single quote cannot stand inside single quotes, so the quoting closes, adds an
            // escaped quote and opens again: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Scripts that start the target's programs under the emulator, one a program,
// in a folder of their own that goes when the tests end.
class launcher_scripts {
   public:
    ~launcher_scripts()
    {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    std::string for_program(const std::filesystem::path& built)
    {
        // Held until the script is complete, so another thread never gets the path of one half
        // written.
        const std::lock_guard<std::mutex> held(lock_);
        if (folder_.empty()) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "pictools-launchers-XXXXXX").string();
            if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
            folder_ = pattern;
        }
        const std::filesystem::path script = folder_ / built.filename();
        if (!std::filesystem::exists(script)) {
            std::ofstream file(script);
            file << "#!/bin/sh\nexec";
            // The empty argument list matters: host_words then has nothing to look up and does not
            // come back here, where the lock is already held. exec puts the emulator in the
            // shell's place, so its exit status and signals are the program's own.
            for (const std::string& word : target_command(target_program(built), {}).words)
                file << ' ' << shell_quoted(word);
            file << " \"$@\"\n";
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        }
        return script.string();
    }

   private:
    std::mutex lock_;
    std::filesystem::path folder_;
};

std::vector<std::string> host_words(const std::vector<std::string>& args)
{
    static launcher_scripts launchers;
    std::vector<std::string> words;
    for (const std::string& arg : args) {
        // A slash is required, so a plain word that happens to match a built program's file name
        // is passed on unchanged.
        const bool program = arg.find('/') != std::string::npos && built_beside_tests(arg);
        if (!program) {
            words.push_back(arg);
        } else if (target().emulator.empty()) {
            words.push_back(target_program(arg).string());
        } else {
            words.push_back(launchers.for_program(arg));
        }
    }
    return words;
}

}  // namespace

command_line target_command(const std::filesystem::path& program, const std::vector<std::string>& args,
                            const std::string& argv0)
{
    const std::vector<std::string>& emulator = target().emulator;
    if (emulator.empty()) return host_command(program, args, argv0);
    // The emulator is both the file to execute and the first word; its own options follow from the
    // setting.
    command_line emulated{emulator.front(), emulator};
    const bool qemu = std::filesystem::path(emulator.front()).filename().string().starts_with("qemu-");
    // Must come before the program's path, since qemu takes what follows that path as the
    // program's arguments.
    if (qemu && !argv0.empty()) emulated.words.insert(emulated.words.end(), {"-0", argv0});
    // Made absolute because the child changes folder before it executes.
    emulated.words.push_back(std::filesystem::absolute(program).string());
    const std::vector<std::string> words = host_words(args);
    emulated.words.insert(emulated.words.end(), words.begin(), words.end());
    return emulated;
}

command_line host_command(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const std::string& argv0)
{
    // A bare name is looked for on PATH, as a shell would.
    const std::string path =
        program.has_parent_path() ? std::filesystem::absolute(program).string() : program.string();
    // argv0 changes just the first word, not the file executed: a path "/b/picscale" with argv0
    // "x" runs that file, which sees itself called "x".
    command_line direct{path, {argv0.empty() ? path : argv0}};
    const std::vector<std::string> words = host_words(args);
    direct.words.insert(direct.words.end(), words.begin(), words.end());
    return direct;
}

std::string program_file_name(const std::string& program)
{
    return target().windows ? program + ".exe" : program;
}

std::optional<std::filesystem::path> find_on_path(const std::string& command)
{
    // A command with a slash is returned as it is, without checking that it exists.
    if (command.find('/') != std::string::npos) return std::filesystem::path(command);
    std::istringstream folders(environment("PATH"));
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty PATH entry means the current folder.
        const std::filesystem::path candidate =
            std::filesystem::path(folder.empty() ? "." : folder) / command;
        // X_OK also holds for a folder that may be searched, so folders are ruled out separately.
        if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate))
            return candidate;
    }
    return std::nullopt;
}

}  // namespace testing_support
