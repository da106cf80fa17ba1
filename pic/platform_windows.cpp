// The platform layer on Windows, through the C runtime's descriptors and the
// Win32 handles beneath them.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <limits>
#include <csignal>
#include <cstring>
#include <string>

#include "pic/platform.h"

namespace pic::platform {

namespace {

HANDLE handle_of(int descriptor)
{
    // -1 for a descriptor that is not open, -2 for one with no handle behind it.
    const intptr_t handle = _get_osfhandle(descriptor);
    return handle == -1 || handle == -2 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(handle);
}

// Only files on a disk have an identity: a pipe, the console or NUL has none;
// a file there is storage, as a folder is not.
// The file id of FileIdInfo is 128 bits wide for ReFS; NTFS's fits the low 64.
file_identity identity_of_handle(HANDLE handle)
{
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return {};
    FILE_BASIC_INFO basic{};
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) == 0 ||
        GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) == 0)
        return {};
    std::uint64_t halves[2];
    static_assert(sizeof halves == sizeof id.FileId.Identifier);
    std::memcpy(halves, id.FileId.Identifier, sizeof halves);
    const bool directory = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return {true, !directory, directory, false, false, id.VolumeSerialNumber, halves[0] ^ halves[1]};
}

// A handle that the process was given rather than opened (standard output
// redirected to a file by its parent) may come without its volume: Wine gives
// 0 there. The file id alone then decides, since a false match only refuses a
// run where a miss would truncate the input.
bool same_volume(std::uint64_t a, std::uint64_t b)
{
    return a == b || a == 0 || b == 0;
}

}  // namespace

std::optional<reopened_descriptors> open_standard_descriptors()
{
    bool closed[3] = {};
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (handle_of(descriptor) != INVALID_HANDLE_VALUE) continue;
        const int opened = _open("NUL", descriptor == 0 ? _O_RDONLY : _O_WRONLY);
        if (opened < 0) return std::nullopt;
        closed[descriptor] = true;
        if (opened == descriptor) continue;
        const bool placed = _dup2(opened, descriptor) == 0;
        _close(opened);
        if (!placed) return std::nullopt;
    }
    return reopened_descriptors{closed[0], closed[1], closed[2]};
}

void use_binary_mode(std::FILE* stream)
{
    const int descriptor = _fileno(stream);
    if (descriptor >= 0) _setmode(descriptor, _O_BINARY);
}

file_identity identity_of(std::FILE* stream)
{
    const int descriptor = _fileno(stream);
    return descriptor < 0 ? file_identity{} : identity_of_handle(handle_of(descriptor));
}

file_identity identity_of(const char* path)
{
    // Opened for no access at all, which any file allows, and as a folder too.
    const HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    const file_identity identity = identity_of_handle(handle);
    CloseHandle(handle);
    return identity;
}

bool same_file(const file_identity& a, const file_identity& b)
{
    return a.known && b.known && a.file == b.file && same_volume(a.device, b.device);
}

// Only a console: the C runtime's _isatty also says yes for NUL and every other
// character device.
std::optional<std::uint64_t> regular_file_size(std::FILE* stream)
{
    const int descriptor = _fileno(stream);
    const HANDLE handle = descriptor < 0 ? INVALID_HANDLE_VALUE : handle_of(descriptor);
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return std::nullopt;
    FILE_STANDARD_INFO standard{};
    if (GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) == 0 ||
        standard.Directory)
        return std::nullopt;
    return static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
}

bool seek_to_start(std::FILE* stream)
{
    return _fseeki64(stream, 0, SEEK_SET) == 0;
}

int seek_forward(std::FILE* stream, std::uint64_t bytes)
{
    if (bytes > static_cast<std::uint64_t>(std::numeric_limits<__int64>::max())) return EOVERFLOW;
    if (_fseeki64(stream, static_cast<__int64>(bytes), SEEK_CUR) == 0) return 0;
    return errno != 0 ? errno : EIO;
}

std::optional<std::uint64_t> stream_offset(std::FILE* stream)
{
    const __int64 offset = _ftelli64(stream);
    if (offset < 0) return std::nullopt;
    return static_cast<std::uint64_t>(offset);
}

bytes_read read_at(std::FILE* stream, std::uint64_t offset, std::uint8_t* into, std::size_t size)
{
    const int descriptor = _fileno(stream);
    const HANDLE handle = descriptor < 0 ? INVALID_HANDLE_VALUE : handle_of(descriptor);
    if (handle == INVALID_HANDLE_VALUE) return {0, EBADF};
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = offset + done;
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(at);
        place.OffsetHigh = static_cast<DWORD>(at >> 32);
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size - done, DWORD{1} << 30));
        DWORD got = 0;
        if (ReadFile(handle, into + done, wanted, &got, &place) == 0)
            return {done, GetLastError() == ERROR_HANDLE_EOF ? 0 : EIO};
        if (got == 0) return {done, 0};
        done += got;
    }
    return {done, 0};
}

bool is_terminal(std::FILE* stream)
{
    const int descriptor = _fileno(stream);
    DWORD mode = 0;
    return descriptor >= 0 && GetConsoleMode(handle_of(descriptor), &mode) != 0;
}

std::FILE* open_for_writing(const char* path, bool& created)
{
    int descriptor = _open(path, _O_WRONLY | _O_BINARY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
    created = descriptor >= 0;
    if (descriptor < 0 && errno == EEXIST) descriptor = _open(path, _O_WRONLY | _O_BINARY);
    if (descriptor < 0) return nullptr;
    std::FILE* stream = _fdopen(descriptor, "wb");
    if (stream == nullptr) _close(descriptor);
    return stream;
}

bool cut_to_empty(std::FILE* stream)
{
    const int descriptor = _fileno(stream);
    if (GetFileType(handle_of(descriptor)) != FILE_TYPE_DISK) return true;
    return _chsize_s(descriptor, 0) == 0;
}

// Windows grows a file's allocation as it is written; the programs ask for none.
reservation reserve_space(std::FILE*, std::uint64_t, std::uint64_t)
{
    return reservation::unsupported;
}

prepared_cut prepare_cut(std::FILE* stream)
{
    prepared_cut cut;
    cut.descriptor_ = _fileno(stream);
    return cut;
}

void cut_at_position(prepared_cut cut)
{
    const __int64 end = _lseeki64(cut.descriptor_, 0, SEEK_CUR);
    // Should it fail, the file keeps spare space but its bytes are all there.
    if (end >= 0) _chsize_s(cut.descriptor_, end);
}

// Windows has no permission bits to carry over; a read-only file, or one with
// a second name, is written in place.
output_placement placement_of(const char* final_path)
{
    const HANDLE handle = CreateFileA(final_path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {GetLastError() == ERROR_FILE_NOT_FOUND, false, 0, 0};
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known =
        GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    const DWORD kept = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT;
    return {known && information.nNumberOfLinks == 1 && (information.dwFileAttributes & kept) == 0, true, 0,
            0};
}

// The console and the other devices by their reserved names, and every name
// in the device namespace.
bool names_a_device(const char* path)
{
    if (std::strncmp(path, "\\\\.\\", 4) == 0) return true;
    std::string base = path;
    const std::size_t separator = base.find_last_of("/\\:");
    if (separator != std::string::npos) base = base.substr(separator + 1);
    base = base.substr(0, base.find('.'));
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* device : {"CON", "NUL", "PRN", "AUX", "CONIN$", "CONOUT$"}) {
        if (base == device) return true;
    }
    return false;
}

// Descriptor 1 has no name of its own here: CONOUT$ is the console, whatever
// standard output is.
bool leads_to_standard_output(const char*)
{
    return false;
}

// Shared for deletion, so that a failure or a signal can remove it while it is
// open. What it takes from the file it replaces, ReplaceFileW gives it.
std::FILE* create_new_file(const char* path, const output_placement&, const char*)
{
    const HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = GetLastError() == ERROR_FILE_EXISTS ? EEXIST : EACCES;
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    std::FILE* stream = descriptor < 0 ? nullptr : _fdopen(descriptor, "wb");
    if (stream == nullptr) {
        if (descriptor < 0) {
            CloseHandle(handle);
        } else {
            _close(descriptor);
        }
        DeleteFileA(path);
        errno = EACCES;
    }
    return stream;
}

namespace {

// The name in full: ReplaceFileW (Wine's, at least) takes no bare name.
std::wstring full_wide_path(const char* text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring name(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, name.data(), length);
    const DWORD full_length = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (full_length == 0) return {};
    std::wstring full(full_length, L'\0');
    const DWORD written = GetFullPathNameW(name.c_str(), full_length, full.data(), nullptr);
    if (written == 0 || written >= full_length) return {};
    full.resize(written);
    return full;
}

}  // namespace

// An existing file is replaced so that it keeps its access list (DACL) and
// named streams, as a rename over it would not; a new name is a rename.
bool replace_file(const char* from, const char* to)
{
    const std::wstring wide_from = full_wide_path(from);
    const std::wstring wide_to = full_wide_path(to);
    if (!wide_from.empty() && !wide_to.empty() &&
        ReplaceFileW(wide_to.c_str(), wide_from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr) != 0)
        return true;
    // Only where nothing is replaced, or the new file already took the old
    // one's access list and the old one moved aside, does a rename remain.
    const DWORD failure = GetLastError();
    const bool rename_remains = wide_from.empty() || wide_to.empty() || failure == ERROR_FILE_NOT_FOUND ||
                                failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
    if (rename_remains && MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0) return true;
    // The messages give errno's reason.
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}

void remove_file(const char* path)
{
    DeleteFileA(path);
}

namespace {

void (*release_on_signal)() = nullptr;
constexpr int terminating_signals[] = {SIGINT, SIGTERM, SIGBREAK};

extern "C" void end_by_signal(int signal_number)
{
    if (release_on_signal != nullptr) release_on_signal();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

}  // namespace

void on_terminating_signal(void (*release)())
{
    release_on_signal = release;
    for (const int signal_number : terminating_signals) {
        const auto previous = std::signal(signal_number, end_by_signal);
        if (previous == SIG_IGN) std::signal(signal_number, SIG_IGN);
    }
}

// Large pages there need a privilege that users rarely hold.
void advise_large_pages(void*, std::size_t) {}

unsigned usable_processors()
{
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) != 0 && process_mask != 0)
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process_mask)));
    return 1;
}

// The C runtime runs a console signal's handler on a thread of its own, never
// on one of the program's helpers.
void keep_terminating_signals_off_this_thread() {}

}  // namespace pic::platform
