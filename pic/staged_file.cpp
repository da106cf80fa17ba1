#include "pic/staged_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <system_error>

#include "pic/platform.h"

namespace pic {

namespace {

constexpr std::size_t links_followed_at_most = 40;

// The file the name's links lead to, or nothing where following them fails
// (a loop): the caller then writes in place and the open says why.
std::optional<std::filesystem::path> final_name_of(const char* path)
{
    std::filesystem::path name = path;
    for (std::size_t hops = 0;; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(name, error))) return name;
        // The last of as many links as the system follows may still lead on to
        // a file; one more is a loop to any open.
        if (hops == links_followed_at_most) return std::nullopt;
        const std::filesystem::path target = std::filesystem::read_symlink(name, error);
        if (error) return std::nullopt;
        name = target.is_absolute() ? target : name.parent_path() / target;
    }
}

std::string beside_name(const std::filesystem::path& final_name, std::uint64_t tag)
{
    // Short enough for any folder's longest name, whatever the final name's length.
    constexpr std::size_t kept_name_bytes = 64;
    const std::string base = final_name.filename().string().substr(0, kept_name_bytes);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.part", static_cast<unsigned long long>(tag));
    return (final_name.parent_path() / ("." + base + suffix)).string();
}

}  // namespace

staged_file::staged_file(staged_file&& other) noexcept
    : temporary_(std::move(other.temporary_)),
      final_(std::move(other.final_)),
      removal_(std::move(other.removal_))
{
}

staged_file& staged_file::operator=(staged_file&& other) noexcept
{
    abandon();
    temporary_ = std::move(other.temporary_);
    final_ = std::move(other.final_);
    removal_ = std::move(other.removal_);
    return *this;
}

staged_file::~staged_file()
{
    abandon();
}

std::FILE* staged_file::create(const char* path)
{
    const std::optional<std::filesystem::path> final_name = final_name_of(path);
    if (!final_name) return nullptr;
    const std::string final_text = final_name->string();
    if (platform::names_a_device(path) || platform::names_a_device(final_text.c_str())) return nullptr;
    const platform::output_placement placement = platform::placement_of(final_text.c_str());
    if (!placement.beside) return nullptr;
    // Standard output redirected to the file by name stays the one file written.
    const platform::file_identity out = platform::identity_of(stdout);
    if (out.storage && platform::same_file(out, platform::identity_of(final_text.c_str()))) return nullptr;

    std::random_device entropy;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::uint64_t tag = (std::uint64_t{entropy()} << 32) ^ entropy();
        const std::string name = beside_name(*final_name, tag);
        auto stable = std::make_unique<char[]>(name.size() + 1);
        std::memcpy(stable.get(), name.c_str(), name.size() + 1);
        exit_entry removal = exit_entry::remove_file(stable.get());
        // Unlisted, a signal could not remove it: write in place.
        if (!removal.listed()) return nullptr;
        std::FILE* stream = platform::create_new_file(stable.get(), placement, final_text.c_str());
        if (stream != nullptr) {
            temporary_ = std::move(stable);
            final_ = final_text;
            removal_ = std::move(removal);
            return stream;
        }
        const int error = errno;
        removal.leave();
        if (error != EEXIST) return nullptr;
    }
    return nullptr;
}

bool staged_file::put_in_place()
{
    if (!staged()) return true;
    const bool replaced = platform::replace_file(temporary_.get(), final_.c_str());
    const int error = errno;
    if (replaced) {
        removal_.leave();
        temporary_.reset();
        return true;
    }
    abandon();
    errno = error;
    return false;
}

void staged_file::abandon()
{
    if (!staged()) return;
    removal_.give_back();
    temporary_.reset();
}

}  // namespace pic
