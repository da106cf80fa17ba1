#include "tests/support/target.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace testing_support {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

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
    return found;
}

// By "suite.test" name as the test runner lists them; a name ending in '*'
// stands for every test it begins. Links and /dev/full work under Wine as on
// Linux, so the tests that use them run there too.
const std::vector<std::string_view> posix_only_tests{
    // Closed standard descriptors, signals, and space set aside ahead of the
    // writes, which the Windows build never does.
    "closed_descriptors.*",
    "cases/ended_by_signal.*",
    "reservation.*",
    "both_converters/converter_lines_lost.down_a_closed_pipe_is_an_error_or_the_broken_pipe_signal/*",
    // /dev/stdin as a file name.
    "rgbjoin_streams.a_plane_from_a_pipe_that_ends_early",
    // A pseudo-terminal: Windows has consoles instead.
    "filter_habit.refuses_to_write_a_picture_to_a_terminal",
    // A name that is bytes, not characters: a Windows program is given its
    // arguments in the system's code page.
    "awkward_files.names_with_spaces_percent_signs_and_other_bytes",
};

bool matches(std::string_view pattern, std::string_view name)
{
    if (pattern.ends_with('*')) return name.starts_with(pattern.substr(0, pattern.size() - 1));
    return name == pattern;
}

}  // namespace

const test_target& target()
{
    static const test_target found = target_from_environment();
    return found;
}

bool built_beside_tests(const std::filesystem::path& program)
{
    static const std::filesystem::path tests_folder =
        std::filesystem::canonical("/proc/self/exe").parent_path();
    std::error_code unknown;
    const std::filesystem::path found = std::filesystem::canonical(program, unknown);
    return !unknown && found.parent_path() == tests_folder;
}

std::filesystem::path target_program(const std::filesystem::path& built)
{
    const test_target& on = target();
    if (on.program_dir.empty()) return built;
    return on.program_dir / program_file_name(built.stem().string());
}

namespace {

std::string shell_quoted(const std::string& word)
{
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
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
    command_line emulated{emulator.front(), emulator};
    const bool qemu = std::filesystem::path(emulator.front()).filename().string().starts_with("qemu-");
    if (qemu && !argv0.empty()) emulated.words.insert(emulated.words.end(), {"-0", argv0});
    emulated.words.push_back(std::filesystem::absolute(program).string());
    const std::vector<std::string> words = host_words(args);
    emulated.words.insert(emulated.words.end(), words.begin(), words.end());
    return emulated;
}

command_line host_command(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const std::string& argv0)
{
    const std::string path = std::filesystem::absolute(program).string();
    command_line direct{path, {argv0.empty() ? path : argv0}};
    const std::vector<std::string> words = host_words(args);
    direct.words.insert(direct.words.end(), words.begin(), words.end());
    return direct;
}

command_line command_for(const std::filesystem::path& program, const std::vector<std::string>& args)
{
    return built_beside_tests(program) ? target_command(target_program(program), args)
                                       : host_command(program, args);
}

std::string program_file_name(const std::string& program)
{
    return target().windows ? program + ".exe" : program;
}

bool posix_only_test_on_windows()
{
    if (!target().windows) return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return false;
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    return std::any_of(posix_only_tests.begin(), posix_only_tests.end(),
                       [&name](std::string_view pattern) { return matches(pattern, name); });
}

bool tools_installed(const std::vector<std::string>& commands, const std::string& package)
{
    for (const std::string& command : commands) {
        if (std::system(("command -v '" + command + "' >/dev/null 2>&1").c_str()) == 0) continue;
        if (environment("CI") == "true") {
            ADD_FAILURE() << command << " is missing under CI=true (apt-get install " << package << ")";
        }
        return false;
    }
    return true;
}

}  // namespace testing_support
