#include "tests/support/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "tests/support/target.h"

extern char** environ;

namespace testing_support {

namespace {

// A descriptor of the test's, closed when it goes, so that no failure on the
// way (a pipe or fork that fails) leaves one open.
class descriptor {
   public:
    explicit descriptor(int fd = -1) : fd_(fd) {}
    ~descriptor() { reset(); }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }

   private:
    int fd_;
};

struct pipe_ends {
    descriptor read;
    descriptor write;
};

// Close-on-exec, so that a program started meanwhile by another thread holds
// no end open and every reader sees its end of file.
void open_pipe(pipe_ends& ends)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    ends.read.reset(fds[0]);
    ends.write.reset(fds[1]);
}

// What execve needs, made before fork: the child may only make system calls.
struct exec_words {
    std::string path;
    std::vector<std::string> words;
    std::vector<std::string> environment;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

void make_exec_words(exec_words& exec, const command_line& command, const std::vector<std::string>& added)
{
    exec.words = command.words;
    const std::optional<std::filesystem::path> found = find_on_path(command.executable);
    exec.path = found ? found->string() : command.executable;
    for (std::string& word : exec.words) exec.argv.push_back(word.data());
    exec.argv.push_back(nullptr);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string setting = *entry;
        const std::string name = setting.substr(0, setting.find('=') + 1);
        const bool replaced = std::any_of(added.begin(), added.end(),
                                          [&name](const std::string& a) { return a.starts_with(name); });
        if (!replaced) exec.environment.push_back(setting);
    }
    exec.environment.insert(exec.environment.end(), added.begin(), added.end());
    for (std::string& setting : exec.environment) exec.envp.push_back(setting.data());
    exec.envp.push_back(nullptr);
}

[[noreturn]] void become(const exec_words& exec, const std::array<int, 3>& descriptors,
                         const std::filesystem::path& folder, bool ignore_broken_pipe)
{
    // Move the chosen descriptors out of the way first, so placing one never
    // closes another.
    std::array<int, 3> moved{};
    for (int i = 0; i < 3; ++i) {
        moved[i] = descriptors[i] >= 0 ? fcntl(descriptors[i], F_DUPFD, 10) : descriptors[i];
    }
    for (int i = 0; i < 3; ++i) {
        if (moved[i] == closed_descriptor) close(i);
        if (moved[i] >= 0) dup2(moved[i], i);
    }
    for (int i = 0; i < 3; ++i) {
        if (moved[i] >= 0) close(moved[i]);
    }
    // A group of its own, so that a run past its time limit goes with all it started.
    setpgid(0, 0);
    signal(SIGPIPE, ignore_broken_pipe ? SIG_IGN : SIG_DFL);
    // Signals that would dump core end the program all the same, with no core.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
    execve(exec.path.c_str(), const_cast<char* const*>(exec.argv.data()),
           const_cast<char* const*>(exec.envp.data()));
    _exit(127);
}

}  // namespace

// Wine has no way to set argv[0], which a Windows program is given as the path
// it was started from: the program is copied to a folder of its own under the
// invocation's last name, with no other file beside it to disturb the tests.
struct started_program::renamed_copy {
    renamed_copy(const std::filesystem::path& program, const std::string& invocation_name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pictools-program-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        const std::size_t separator = invocation_name.find_last_of("/\\");
        path = folder / invocation_name.substr(separator == std::string::npos ? 0 : separator + 1);
        std::filesystem::copy_file(program, path);
    }
    ~renamed_copy()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    std::filesystem::path path;
};

started_program::started_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                                 const program_options& options)
{
    command_line command;
    if (built_beside_tests(program)) {
        std::filesystem::path path = target_program(program);
        if (!options.invocation_name.empty() && target().windows) {
            copy_ = std::make_unique<renamed_copy>(path, options.invocation_name);
            path = copy_->path;
        }
        command = target_command(path, args, options.invocation_name);
    } else {
        command = host_command(program, args, options.invocation_name);
    }
    exec_words exec;
    make_exec_words(exec, command, options.environment);
    deadline_ = std::chrono::steady_clock::now() + run_time_limit;
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) become(exec, options.descriptors, options.folder, options.ignore_broken_pipe);
    // Also here, so that a kill of the group never comes before the child's own call.
    setpgid(pid_, pid_);
}

started_program::~started_program()
{
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

ending started_program::wait()
{
    if (pid_ <= 0) throw std::runtime_error("waitpid failed");
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) break;
        if (ended < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        if (std::chrono::steady_clock::now() >= deadline_) {
            ADD_FAILURE() << "the run took more than " << run_time_limit.count()
                          << " s, waiting on an input that never came: killed";
            kill(-pid_, SIGKILL);
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        usleep(2000);
    }
    pid_ = -1;
    if (WIFSIGNALED(status)) return {-1, WTERMSIG(status)};
    return {WEXITSTATUS(status), 0};
}

namespace {

// Feeds `input` (when there is one) and collects both outputs, as they come,
// so that no pipe fills and stops the program.
// Past the run's deadline it stops: the program is then killed by wait().
void exchange(descriptor& in, const std::string& input, descriptor& out, descriptor& err,
              std::string& out_text, std::string& err_text, std::chrono::steady_clock::time_point deadline)
{
    std::size_t fed = 0;
    if (in.get() >= 0 && input.empty()) in.reset();
    char buffer[65536];
    while (out.get() >= 0 || err.get() >= 0 || in.get() >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd fds[3] = {{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}, {in.get(), POLLOUT, 0}};
        if (poll(fds, 3, static_cast<int>(std::min<long long>(left.count(), 1000))) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        descriptor* sources[2] = {&out, &err};
        std::string* sinks[2] = {&out_text, &err_text};
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                sources[i]->reset();
            }
        }
        if (fds[2].fd >= 0 && fds[2].revents != 0) {
            const ssize_t put = write(in.get(), input.data() + fed, input.size() - fed);
            if (put > 0) fed += static_cast<std::size_t>(put);
            // A program that stops reading early closes its end: the rest is not wanted.
            if (fed == input.size() || (put < 0 && errno != EAGAIN)) in.reset();
        }
    }
}

// Text as the programs print it: ASCII letters, digits, signs and line ends.
// Every picture holds other bytes, its header if nothing else.
bool printable(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= ' ' && c <= '~') || c == '\t' || c == '\r' || c == '\n'; });
}

}  // namespace

program_result run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                           const program_options& options)
{
    pipe_ends out, err, in;
    program_options piped = options;
    if (options.descriptors[1] == inherited_descriptor) {
        open_pipe(out);
        piped.descriptors[1] = out.write.get();
    }
    if (options.descriptors[2] == inherited_descriptor) {
        open_pipe(err);
        piped.descriptors[2] = err.write.get();
    }
    if (options.input) {
        // A reader that has gone shows as a failed write here, not as a signal.
        signal(SIGPIPE, SIG_IGN);
        open_pipe(in);
        fcntl(in.write.get(), F_SETFL, O_NONBLOCK);
        piped.descriptors[0] = in.read.get();
    }
    started_program started(program, args, piped);
    out.write.reset();
    err.write.reset();
    in.read.reset();
    program_result result{-1, {}, {}};
    exchange(in.write, options.input.value_or(std::string()), out.read, err.read, result.out, result.err,
             started.deadline());
    const ending end = started.wait();
    result.exit_status = end.exit_status;
    result.signal = end.signal;
    // A peer, found on PATH, prints as the host does; a program of the
    // target's prints as the target does, run directly or by a shell line.
    if (program.has_parent_path()) {
        // A picture on standard output passes as it came: it is bytes, not
        // lines, and a text mode there would show as bytes that differ.
        if (printable(result.out)) result.out = printed_lines(result.out, "standard output");
        result.err = printed_lines(result.err, "standard error");
    }
    return result;
}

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

}  // namespace testing_support
