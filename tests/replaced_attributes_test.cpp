// A named out file replaced whole is a new file renamed over the old one: it
// must still be what the old one was to its users, its access ACL and its
// extended attributes included, or a run would widen who may read it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/needs.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// The access ACL "user::rw- user:nobody:--- group::r-- mask::r-- other::r--"
// in the form the system keeps it: a version word, then tag, permissions and
// id of each entry, little-endian, sorted by tag.
std::string access_acl_denying_nobody()
{
    constexpr std::uint32_t no_id = 0xFFFFFFFF;
    constexpr std::uint32_t nobody = 65534;
    const struct {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    } entries[] = {{0x01, 6, no_id}, {0x02, 0, nobody}, {0x04, 4, no_id}, {0x10, 4, no_id}, {0x20, 4, no_id}};
    std::string acl;
    const auto add = [&acl](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) acl += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    add(2, 4);
    for (const auto& entry : entries) {
        add(entry.tag, 2);
        add(entry.permissions, 2);
        add(entry.id, 4);
    }
    return acl;
}

std::optional<std::string> attribute(const std::filesystem::path& file, const char* name)
{
    char value[1024];
    const ssize_t size = getxattr(file.c_str(), name, value, sizeof value);
    if (size < 0) return std::nullopt;
    return std::string(value, static_cast<std::size_t>(size));
}

bool set_attribute(const std::filesystem::path& file, const char* name, const std::string& value)
{
    return setxattr(file.c_str(), name, value.data(), value.size(), 0) == 0;
}

ino_t inode_of(const std::filesystem::path& file)
{
    struct stat status {};
    EXPECT_EQ(stat(file.c_str(), &status), 0);
    return status.st_ino;
}

struct replacing_run {
    std::string title;
    std::string program;
    std::vector<std::string> args;  // the last one the out file
};

void PrintTo(const replacing_run& c, std::ostream* os)
{
    *os << c.title;
}

class replaced_file : public posix_only<>, public ::testing::WithParamInterface<replacing_run> {};

// On Windows ReplaceFileW keeps the old file's access list and named streams;
// Wine keeps neither an access list nor streams to show it, so the test is
// this system's alone.
TEST_P(replaced_file, keeps_its_access_acl_and_extended_attributes)
{
    const replacing_run& c = GetParam();
    put("a.pic", make_picture(1, 1, 9));
    const std::string out = c.args.back();
    put(out, to_bytes("old"));
    const std::string acl = access_acl_denying_nobody();
    if (!set_attribute(path(out), "system.posix_acl_access", acl) ||
        !set_attribute(path(out), "user.note", "x"))
        GTEST_SKIP() << "the temporary folder's file system keeps no ACLs or user attributes";
    // Only a privileged user may set these; without privilege they go untested.
    const bool security = set_attribute(path(out), "security.pictools", "kept");
    const bool trusted = set_attribute(path(out), "trusted.pictools", "unseen");
    const ino_t old_inode = inode_of(path(out));

    const program_result result = run(c.program, c.args);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(get(out), to_bytes("old"));
    EXPECT_NE(inode_of(path(out)), old_inode) << "written in place, not replaced whole";
    EXPECT_EQ(attribute(path(out), "system.posix_acl_access"), acl);
    EXPECT_EQ(attribute(path(out), "user.note"), std::string("x"));
    if (security) {
        EXPECT_EQ(attribute(path(out), "security.pictools"), std::string("kept"));
    }
    // A documented limit: trusted.* attributes are not carried over.
    if (trusted) {
        EXPECT_EQ(attribute(path(out), "trusted.pictools"), std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(cases, replaced_file,
                         ::testing::Values(replacing_run{"picscale", picscale, {"1x1", "a.pic", "o.pic"}},
                                           replacing_run{"pic2ppm", pic2ppm, {"a.pic", "o.ppm"}}),
                         [](const auto& info) { return info.param.title; });

// A user without privilege cannot give a new file the old one's security.*
// attribute: the file is then written in place, which keeps all it is.
TEST_F(replaced_file, that_cannot_take_an_attribute_is_written_in_place)
{
    if (geteuid() != 0) GTEST_SKIP() << "only a privileged user can set the security.* attribute to carry";
    NEEDS_TOOL("setpriv", "util-linux");
    // An emulated program starts through a launcher of the test's own user's.
    if (!target().emulator.empty())
        GTEST_SKIP() << "the program runs under an emulator, started as the test's user";
    constexpr unsigned nobody = 65534;
    put("a.pic", make_picture(1, 1, 9));
    put("o.pic", to_bytes("old"));
    ASSERT_TRUE(set_attribute(path("o.pic"), "security.pictools", "kept"));
    ASSERT_TRUE(set_attribute(path("o.pic"), "user.note", "x"));
    for (const char* name : {"", "a.pic", "o.pic"}) ASSERT_EQ(chown(path(name).c_str(), nobody, nobody), 0);
    const ino_t old_inode = inode_of(path("o.pic"));
    const program_result result = run(
        "setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", picscale, "1x1", "a.pic", "o.pic"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(get("o.pic"), make_picture(1, 1, 9));
    EXPECT_EQ(inode_of(path("o.pic")), old_inode);
    EXPECT_EQ(attribute(path("o.pic"), "security.pictools"), std::string("kept"));
    EXPECT_EQ(attribute(path("o.pic"), "user.note"), std::string("x"));
    EXPECT_EQ(names(), (std::vector<std::string>{"a.pic", "o.pic"}));
}

}  // namespace
