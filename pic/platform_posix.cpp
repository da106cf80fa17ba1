/*
 * Carries out the programs' file, signal, processor and memory requests with POSIX calls, and with
 * Linux ones for reserving space, extended attributes and processor affinity. Most stream
 * functions work on the descriptor beneath the C stream, so they see what the system holds, not
 * what the stream still buffers. Functions that can fail mostly leave the reason in errno, and
 * cleanup that could overwrite it saves it first. The signal part shares one release pointer and
 * one list of signals: the main thread installs handlers for that list, and helper threads block
 * the same list.
 */
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "pic/platform.h"

namespace pic::platform {

// Sizes and offsets past 2 GiB pass through off_t below: a 32-bit build must
// define _FILE_OFFSET_BITS=64, as CMakeLists.txt does.
static_assert(sizeof(off_t) == 8, "off_t of 32 bits: a file past 2 GiB would be out of reach");

std::optional<reopened_descriptors> open_standard_descriptors()
{
    bool closed[3] = {};
    // Going upwards keeps the lower descriptors occupied: with 0 and 2 closed, the first open
    // yields 0 and the second 2.
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // open takes the lowest free descriptor: this one.
        const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        // A failed open gives -1, and any other number leaves this descriptor closed, so a stray
        // one is given back and the caller gets nothing.
        if (opened != descriptor) {
            if (opened >= 0) close(opened);
            return std::nullopt;
        }
        closed[descriptor] = true;
    }
    return reopened_descriptors{closed[0], closed[1], closed[2]};
}

void use_binary_mode(std::FILE*) {}

namespace {

// A character device sets none of the four kind flags, so the same_stored_file family never
// matches it, even against itself.
file_identity from_status(const struct stat& status)
{
    return {true,
            S_ISREG(status.st_mode) || S_ISBLK(status.st_mode),
            S_ISDIR(status.st_mode),
            S_ISFIFO(status.st_mode),
            S_ISSOCK(status.st_mode),
            static_cast<std::uint64_t>(status.st_dev),
            static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

file_identity identity_of(std::FILE* stream)
{
    struct stat status {};
    // An identity left all zero has `known` false and so equals nothing, itself included.
    if (fstat(fileno(stream), &status) != 0) return {};
    return from_status(status);
}

file_identity identity_of(const char* path)
{
    struct stat status {};
    // stat follows links, so a link has its target's identity. A missing file or dangling link is
    // unknown here, which is why clash_once_open looks again through the open stream.
    if (stat(path, &status) != 0) return {};
    return from_status(status);
}

bool same_file(const file_identity& a, const file_identity& b)
{
    // File numbers are unique only within one device, so both must agree. Without the `known`
    // tests two failed lookups, both 0 and 0, would count as one file.
    return a.known && b.known && a.device == b.device && a.file == b.file;
}

std::optional<std::uint64_t> regular_file_size(std::FILE* stream)
{
    struct stat status {};
    if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

bool seek_to_start(std::FILE* stream)
{
    return fseeko(stream, 0, SEEK_SET) == 0;
}

int seek_forward(std::FILE* stream, std::uint64_t bytes)
{
    // off_t is signed: a larger count would turn negative in the cast and could move the stream
    // backwards.
    if (bytes > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return EOVERFLOW;
    if (fseeko(stream, static_cast<off_t>(bytes), SEEK_CUR) == 0) return 0;
    // 0 means success to the caller, so a failure that left errno at 0 is reported as EIO.
    return errno != 0 ? errno : EIO;
}

std::optional<std::uint64_t> stream_offset(std::FILE* stream)
{
    const off_t offset = ftello(stream);
    if (offset < 0) return std::nullopt;
    return static_cast<std::uint64_t>(offset);
}

bytes_read read_at(std::FILE* stream, std::uint64_t offset, std::uint8_t* into, std::size_t size)
{
    const int descriptor = fileno(stream);
    std::size_t done = 0;
    // pread may return less than asked. For 100 bytes where the first call gives 60, the next asks
    // for 40 at offset + 60. An interrupted call is repeated with `done` unchanged, and bytes read
    // before an error are still counted.
    while (done < size) {
        const std::uint64_t at = offset + done;
        if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return {done, EOVERFLOW};
        const ssize_t got = pread(descriptor, into + done, size - done, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {done, errno};
        if (got == 0) return {done, 0};
        done += static_cast<std::size_t>(got);
    }
    return {done, 0};
}

bool is_terminal(std::FILE* stream)
{
    return isatty(fileno(stream)) == 1;
}

std::FILE* open_for_writing(const char* path, bool& created)
{
    constexpr mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    // O_EXCL makes the check and the creation one step, so `created` is true here only when this
    // call made the file.
    int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL, mode);
    created = descriptor >= 0;
    // A link, dangling or not, is there already: what it names is opened.
    if (descriptor < 0 && errno == EEXIST) descriptor = open(path, O_WRONLY);
    // A dangling link arrives here: O_EXCL refused the link itself, the plain open found no
    // target, and O_CREAT without O_EXCL now makes the target. A missing folder arrives too and
    // fails again with ENOENT.
    if (descriptor < 0 && errno == ENOENT) {
        descriptor = open(path, O_WRONLY | O_CREAT, mode);
        created = descriptor >= 0;
    }
    if (descriptor < 0) return nullptr;
    // Unlike fopen, fdopen with "wb" does not truncate, so an existing file keeps its contents
    // until cut_to_empty.
    std::FILE* stream = fdopen(descriptor, "wb");
    if (stream == nullptr) close(descriptor);
    return stream;
}

bool cut_to_empty(std::FILE* stream)
{
    struct stat status {};
    if (fstat(fileno(stream), &status) != 0) return false;
    // Anything but a plain file passes as a success with nothing done.
    return !S_ISREG(status.st_mode) || ftruncate(fileno(stream), 0) == 0;
}

reservation reserve_space(std::FILE* stream, std::uint64_t from, std::uint64_t length)
{
#if defined(__linux__)
    if (fallocate(fileno(stream), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                  static_cast<off_t>(length)) == 0)
        return reservation::made;
    // Any failure other than a full disk counts as unsupported, a pipe's included.
    return errno == ENOSPC ? reservation::disk_full : reservation::unsupported;
#else
    (void)stream;
    (void)from;
    (void)length;
    return reservation::unsupported;
#endif
}

prepared_cut prepare_cut(std::FILE* stream)
{
    prepared_cut cut;
    // Only the number is copied, not the open file. Once the stream is closed the number may
    // belong to another file, so the cut must not be used after that.
    cut.descriptor_ = fileno(stream);
    return cut;
}

// lseek and ftruncate are async-signal-safe; fileno is not, hence the preparing.
void cut_at_position(prepared_cut cut)
{
    // The descriptor's own position leaves out bytes still in the stream's buffer: with 8192 bytes
    // written and more space set aside, the file is cut at 8192. A pipe has no position, so lseek
    // fails and nothing is cut.
    const off_t end = lseek(cut.descriptor_, 0, SEEK_CUR);
    // Should it fail, the file keeps spare space but its bytes are all there.
    if (end >= 0 && ftruncate(cut.descriptor_, end) != 0) return;
}

namespace {

bool folder_is_writable(const char* final_path)
{
    const std::filesystem::path parent = std::filesystem::path(final_path).parent_path();
    // A bare name such as "a.pic" has an empty parent, which means the current folder. Adding or
    // renaming an entry takes both write and search permission on the folder.
    return access(parent.empty() ? "." : parent.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

output_placement placement_of(const char* final_path)
{
    struct stat status {};
    // Only a name that is absent can be made beside; any other stat failure falls back to writing
    // in place.
    if (stat(final_path, &status) != 0)
        return {errno == ENOENT && folder_is_writable(final_path), false, 0, 0};
    // With a second hard link, a rename would give the new contents to one name and leave the old
    // under the other. With another owner, the new file would change hands.
    const bool keeps_what_it_is = S_ISREG(status.st_mode) && status.st_nlink == 1 &&
                                  status.st_uid == geteuid() && folder_is_writable(final_path);
    // The mask drops the file type and keeps the permission, set-ID and sticky bits: 0100644
    // becomes 0644.
    return {keeps_what_it_is, true, static_cast<std::uint32_t>(status.st_mode & 07777),
            static_cast<std::uint64_t>(status.st_gid)};
}

bool names_a_device(const char* path)
{
    std::error_code error;
    // The path is tidied as text and no link is followed: "/tmp/../dev/null" becomes "/dev/null",
    // while a link elsewhere that points into /dev does not count.
    const std::string name = std::filesystem::absolute(path, error).lexically_normal().generic_string();
    return name.starts_with("/dev/") || name.starts_with("/proc/");
}

bool leads_to_standard_output(const char* path)
{
    const std::string own_process = "/proc/" + std::to_string(getpid()) + "/fd/1";
    std::filesystem::path name = path;
    // Links are followed one at a time, because resolving the name whole would go past
    // /proc/self/fd/1 to the file behind it. For a link to /dev/stdout, the first pass reads the
    // link and the second matches. The hop limit ends a circle of links with false.
    for (int hops = 0; hops <= 40; ++hops) {
        std::error_code error;
        const std::string text = std::filesystem::absolute(name, error).lexically_normal().generic_string();
        for (const char* standard_output :
             {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "/proc/thread-self/fd/1"}) {
            if (text == standard_output) return true;
        }
        if (text == own_process) return true;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(name, error))) return false;
        const std::filesystem::path target = std::filesystem::read_symlink(name, error);
        if (error) return false;
        // A relative target counts from the link's own folder, not from the current one.
        name = target.is_absolute() ? target : name.parent_path() / target;
    }
    return false;
}

namespace {

#if defined(__linux__)

// Only these are carried to a new file; trusted.* is a documented limit, and
// anything else, which a rename would lose, keeps the file where it is.
enum class attribute_kind { carried, security, left, kept_only_in_place };

attribute_kind kind_of(const std::string& name)
{
    // The ACL name must match exactly: any other system.* attribute reaches the last return and
    // prevents the replacement.
    if (name == "system.posix_acl_access" || name.starts_with("user.")) return attribute_kind::carried;
    if (name.starts_with("security.")) return attribute_kind::security;
    if (name.starts_with("trusted.")) return attribute_kind::left;
    return attribute_kind::kept_only_in_place;
}

// An attribute's value, or nothing (and errno) where it cannot be read; an
// absent one is empty with ENODATA.
std::optional<std::string> attribute_of(int descriptor, const char* path, const std::string& name)
{
    for (;;) {
        // A size of 0 asks only for the value's length. The descriptor is used when it is not
        // negative, and then `path` may be null.
        const ssize_t size = descriptor >= 0 ? fgetxattr(descriptor, name.c_str(), nullptr, 0)
                                             : getxattr(path, name.c_str(), nullptr, 0);
        if (size < 0) return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t read = descriptor >= 0 ? fgetxattr(descriptor, name.c_str(), value.data(), value.size())
                                             : getxattr(path, name.c_str(), value.data(), value.size());
        if (read >= 0) {
            value.resize(static_cast<std::size_t>(read));
            return value;
        }
        // It grew between the two looks.
        if (errno != ERANGE) return std::nullopt;
    }
}

bool carry_attributes(const char* replaced, int descriptor)
{
    std::string names;
    for (;;) {
        const ssize_t size = listxattr(replaced, nullptr, 0);
        // A file system without extended attributes has nothing to carry, which is success; any
        // other error is a failure.
        if (size < 0) return errno == ENOTSUP;
        names.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t listed = listxattr(replaced, names.data(), names.size());
        if (listed >= 0) {
            names.resize(static_cast<std::size_t>(listed));
            break;
        }
        if (errno != ERANGE) return false;
    }
    // The list is a run of names, each ended by a zero byte: for "user.a" and "user.bc", `at` goes
    // 0, 7, 15 and stops at the size.
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        const attribute_kind kind = kind_of(name);
        if (kind == attribute_kind::left) continue;
        if (kind == attribute_kind::kept_only_in_place) {
            errno = ENOTSUP;
            return false;
        }
        const std::optional<std::string> value = attribute_of(-1, replaced, name);
        if (!value) return false;
        if (kind == attribute_kind::security) {
            const std::optional<std::string> own = attribute_of(descriptor, nullptr, name);
            // Setting a security.* attribute can take privilege, so one the new file already has
            // with the same value is left alone. An absent one compares unequal and is set.
            if (own == value) continue;
        }
        if (fsetxattr(descriptor, name.c_str(), value->data(), value->size(), 0) != 0) return false;
    }
    return true;
}

#else

bool carry_attributes(const char*, int)
{
    return true;
}

#endif

}  // namespace

std::FILE* create_new_file(const char* path, const output_placement& placement, const char* replaced)
{
    // Because O_EXCL refuses a name that exists, the unlink below can only remove a file this call
    // made.
    const int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    // The chain stops at its first failure, leaving errno for the caller. fchmod sets the mode
    // regardless of the umask, and a mode without write permission does not affect the descriptor
    // already open.
    struct stat status {};
    // The group first: changing it may clear the set-group-ID bit the mode then sets.
    const bool made =
        !placement.replaces ||
        (fstat(descriptor, &status) == 0 &&
         (status.st_gid == static_cast<gid_t>(placement.group) ||
          fchown(descriptor, static_cast<uid_t>(-1), static_cast<gid_t>(placement.group)) == 0) &&
         fchmod(descriptor, static_cast<mode_t>(placement.mode)) == 0 &&
         carry_attributes(replaced, descriptor));
    std::FILE* stream = made ? fdopen(descriptor, "wb") : nullptr;
    if (stream == nullptr) {
        // close and unlink may set errno themselves, and the caller needs the reason of the first
        // failure.
        const int error = errno;
        close(descriptor);
        unlink(path);
        errno = error;
    }
    return stream;
}

bool replace_file(const char* from, const char* to)
{
    // rename works only within one file system, so `from` must be on the same one as `to`.
    return rename(from, to) == 0;
}

void remove_file(const char* path)
{
    unlink(path);
}

namespace {

void (*release_on_signal)() = nullptr;
// Installing handlers and blocking signals in helper threads both use this list, so a signal added
// here is covered in both places.
constexpr int terminating_signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGPIPE, SIGQUIT,   SIGALRM,
                                       SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

extern "C" void end_by_signal(int signal_number)
{
    if (release_on_signal != nullptr) release_on_signal();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // With the default action back, the raised signal ends the process by that signal. The handler
    // runs with signals blocked, so it stays pending until the handler returns.
    sigaction(signal_number, &action, nullptr);
    raise(signal_number);
}

}  // namespace

void on_terminating_signal(void (*release)())
{
    // Set before any handler is installed, since a signal may arrive right after the first one. A
    // second call changes only this pointer, as its signals are no longer at default.
    release_on_signal = release;
    for (const int signal_number : terminating_signals) {
        struct sigaction current {};
        // An ignored signal stays ignored, and one with a handler stays its
        // owner's: an in-process harness (libFuzzer times runs with SIGALRM)
        // must keep its own. A program starts with every other one at default.
        if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = end_by_signal;
        // Blocking the other signals keeps a second one from interrupting the release halfway.
        sigfillset(&action.sa_mask);
        sigaction(signal_number, &action, nullptr);
    }
}

unsigned usable_processors()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails where the system's mask is larger than cpu_set_t, and the count below is used
    // instead.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    // hardware_concurrency may return 0 when it cannot tell.
    return std::max(1u, std::thread::hardware_concurrency());
}

void advise_large_pages(void* start, std::size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    // The x86-64 and aarch64 large page; the system takes only whole ones.
    constexpr std::uintptr_t large_page = std::uintptr_t{1} << 21;
    // The start is rounded up and the end down to 2 MiB: 5 MiB starting at 3 MiB gives 4 to 8 MiB,
    // two large pages. A range holding no whole page leaves `end` at or below `first`, and the
    // test keeps the unsigned difference from wrapping.
    const auto first = (reinterpret_cast<std::uintptr_t>(start) + large_page - 1) & ~(large_page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(large_page - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

void keep_terminating_signals_off_this_thread()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : terminating_signals) sigaddset(&set, signal_number);
    // SIG_BLOCK adds to the signals this thread already blocks, and the mask belongs to this
    // thread alone, so the main thread still receives them.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace pic::platform
