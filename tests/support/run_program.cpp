#include "tests/support/run_program.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "tests/support/target.h"

namespace testing_support {

namespace {

void drain(int out_fd, int err_fd, std::string& out, std::string& err)
{
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open_count = 2;
    char buffer[65536];
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) throw std::runtime_error("poll failed");
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

// Wine has no way to set argv[0], which a Windows program is given as the path
// it was started from: the program is copied to a folder of its own under the
// invocation's last name, with no other file beside it to disturb the tests.
class renamed_copy {
   public:
    renamed_copy(const std::filesystem::path& program, const std::string& invocation_name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pictools-program-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        const std::size_t separator = invocation_name.find_last_of("/\\");
        path_ = folder_ / invocation_name.substr(separator == std::string::npos ? 0 : separator + 1);
        std::filesystem::copy_file(program, path_);
    }
    ~renamed_copy()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    renamed_copy(const renamed_copy&) = delete;
    renamed_copy& operator=(const renamed_copy&) = delete;
    const std::filesystem::path& path() const { return path_; }

   private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

program_result run_command(command_line command, const std::filesystem::path& folder)
{
    int out_pipe[2];
    int err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    std::vector<char*> argv;
    for (std::string& word : command.words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        close(out_pipe[0]);
        close(err_pipe[0]);
        close(out_pipe[1]);
        close(err_pipe[1]);
        if (chdir(folder.c_str()) != 0) _exit(127);
        execvp(command.executable.c_str(), argv.data());
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    program_result result{-1, {}, {}};
    drain(out_pipe[0], err_pipe[0], result.out, result.err);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    return result;
}

}  // namespace

namespace {

// Text as the programs print it: ASCII letters, digits, signs and line ends.
// Every picture holds other bytes, its header if nothing else.
bool printable(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= ' ' && c <= '~') || c == '\t' || c == '\r' || c == '\n'; });
}

}  // namespace

std::string printed_lines(const std::string& text, const char* stream_name)
{
    if (!target().windows) return text;
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            ADD_FAILURE() << stream_name << " has a line that ends in LF, not CRLF: " << text;
            return text;
        }
        lines += text[i];
    }
    return lines;
}

program_result run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                           const std::filesystem::path& folder, const std::string& invocation_name)
{
    const bool on_target = built_beside_tests(program);
    std::filesystem::path path = on_target ? target_program(program) : program;
    std::optional<renamed_copy> copy;
    if (on_target && !invocation_name.empty() && target().windows) {
        copy.emplace(path, invocation_name);
        path = copy->path();
    }
    program_result result = run_command(
        on_target ? target_command(path, args, invocation_name) : host_command(path, args, invocation_name),
        folder);
    // A picture on standard output passes as it came: it is bytes, not lines,
    // and a text mode there would show as bytes that differ.
    if (printable(result.out)) result.out = printed_lines(result.out, "standard output");
    result.err = printed_lines(result.err, "standard error");
    return result;
}

}  // namespace testing_support
