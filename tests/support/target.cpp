#include "tests/support/target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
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
    "closed_descriptors.*",
    "cases/ended_by_signal.*",
    "reservation.*",
    "both_converters/converter_lines_lost.down_a_closed_pipe_is_an_error_or_the_broken_pipe_signal/*",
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

std::filesystem::path target_program(const std::filesystem::path& built)
{
    const test_target& on = target();
    if (on.program_dir.empty()) return built;
    return on.program_dir / program_file_name(built.stem().string());
}

command_line target_command(const std::filesystem::path& program, const std::vector<std::string>& args,
                            const std::string& argv0)
{
    const std::vector<std::string>& emulator = target().emulator;
    const std::string path = std::filesystem::absolute(program).string();
    if (emulator.empty()) {
        command_line direct{path, {argv0.empty() ? path : argv0}};
        direct.words.insert(direct.words.end(), args.begin(), args.end());
        return direct;
    }
    command_line emulated{emulator.front(), emulator};
    const bool qemu = std::filesystem::path(emulator.front()).filename().string().starts_with("qemu-");
    if (qemu && !argv0.empty()) emulated.words.insert(emulated.words.end(), {"-0", argv0});
    emulated.words.push_back(path);
    emulated.words.insert(emulated.words.end(), args.begin(), args.end());
    return emulated;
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
