// A named output written beside its name and renamed over it when complete:
// what the name holds until then, what it holds after, and where nothing is
// staged because a rename could not keep what the file is.
#include "pic/staged_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pic/exit_list.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

class staged_file_test : public temp_folder_test {
   protected:
    unsigned mode_of(const std::string& name) const
    {
        struct stat status {};
        EXPECT_EQ(stat(path(name).c_str(), &status), 0);
        return status.st_mode & 07777;
    }
    static void write_and_close(std::FILE* stream, const std::string& text)
    {
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), stream), text.size());
        ASSERT_EQ(std::fclose(stream), 0);
    }
};

TEST_F(staged_file_test, a_new_name_appears_only_complete_with_the_mode_a_plain_create_gives)
{
    const mode_t umask_was = umask(027);
    pic::staged_file staged;
    std::FILE* stream = staged.create(path("out.pic").c_str());
    umask(umask_was);
    ASSERT_TRUE(staged.staged());
    ASSERT_EQ(names().size(), 1u);
    EXPECT_EQ(names()[0].substr(0, 9), ".out.pic.");
    write_and_close(stream, "new");
    EXPECT_FALSE(exists("out.pic"));
    ASSERT_TRUE(staged.put_in_place());
    EXPECT_EQ(names(), std::vector<std::string>{"out.pic"});
    EXPECT_EQ(get("out.pic"), to_bytes("new"));
    EXPECT_EQ(mode_of("out.pic"), 0640u);
}

TEST_F(staged_file_test, an_existing_file_keeps_its_bytes_until_replaced_and_its_permission_bits_after)
{
    put("out.pic", to_bytes("old"));
    ASSERT_EQ(chmod(path("out.pic").c_str(), 0604), 0);
    pic::staged_file staged;
    write_and_close(staged.create(path("out.pic").c_str()), "replaced");
    EXPECT_EQ(get("out.pic"), to_bytes("old"));
    ASSERT_TRUE(staged.put_in_place());
    EXPECT_EQ(get("out.pic"), to_bytes("replaced"));
    EXPECT_EQ(mode_of("out.pic"), 0604u);
}

// A failure, the end of the object and the failure exit each remove the file
// beside and leave the name as it was.
TEST_F(staged_file_test, abandoned_files_leave_the_name_as_it_was)
{
    put("out.pic", to_bytes("old"));
    {
        pic::staged_file dropped;
        write_and_close(dropped.create(path("out.pic").c_str()), "partial");
    }
    pic::staged_file abandoned;
    write_and_close(abandoned.create(path("out.pic").c_str()), "partial");
    abandoned.abandon();
    pic::staged_file exited;
    write_and_close(exited.create(path("out.pic").c_str()), "partial");
    pic::give_back_at_end();
    EXPECT_EQ(names(), std::vector<std::string>{"out.pic"});
    EXPECT_EQ(get("out.pic"), to_bytes("old"));
}

TEST_F(staged_file_test, a_link_stays_a_link_and_its_target_is_replaced)
{
    std::filesystem::create_directory(path("pictures"));
    put("pictures/photo.pic", to_bytes("old"));
    std::filesystem::create_symlink("pictures/photo.pic", path("link.pic"));
    std::filesystem::create_symlink("nowhere/new.pic", path("dangling.pic"));
    pic::staged_file staged;
    write_and_close(staged.create(path("link.pic").c_str()), "through the link");
    ASSERT_TRUE(staged.put_in_place());
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.pic")));
    EXPECT_EQ(get("pictures/photo.pic"), to_bytes("through the link"));
    // A link into a folder that is missing: nothing to stage in, written in place.
    pic::staged_file nowhere;
    EXPECT_EQ(nowhere.create(path("dangling.pic").c_str()), nullptr);
}

// The system follows at most 40 links in a row: a chain of 40 is replaced
// through its head as a shorter one is, and one of 41, which no open gets
// through, is not staged (the open then says why).
TEST_F(staged_file_test, a_chain_of_links_is_followed_as_far_as_the_system_follows_one)
{
    for (const int links : {39, 40, 41}) {
        const std::string count = std::to_string(links);
        SCOPED_TRACE(count + " links");
        std::string folder = "chain";
        folder += count;
        std::filesystem::create_directory(path(folder));
        put(folder + "/o.pic", to_bytes("old"));
        std::string next = "o.pic";
        for (int i = links; i >= 1; --i) {
            std::string link_name = "l";
            link_name += std::to_string(i);
            std::filesystem::create_symlink(next, path(folder + "/" + link_name));
            next = link_name;
        }
        pic::staged_file staged;
        std::FILE* beside = staged.create(path(folder + "/l1").c_str());
        if (links <= 40) {
            write_and_close(beside, "new");
            ASSERT_TRUE(staged.put_in_place());
            EXPECT_EQ(get(folder + "/o.pic"), to_bytes("new"));
            EXPECT_TRUE(std::filesystem::is_symlink(path(folder + "/l1")));
        } else {
            EXPECT_EQ(beside, nullptr);
            EXPECT_EQ(get(folder + "/o.pic"), to_bytes("old"));
        }
    }
}

TEST_F(staged_file_test, names_a_rename_would_change_are_written_in_place)
{
    put("linked.pic", to_bytes("old"));
    ASSERT_EQ(link(path("linked.pic").c_str(), path("second name.pic").c_str()), 0);
    std::filesystem::create_directory(path("folder"));
    for (const std::string& name : {path("linked.pic").string(), std::string("/dev/null"),
                                    std::string("/dev/stdout"), path("folder").string()}) {
        SCOPED_TRACE(name);
        pic::staged_file staged;
        EXPECT_EQ(staged.create(name.c_str()), nullptr);
        EXPECT_FALSE(staged.staged());
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"folder", "linked.pic", "second name.pic"}));
}

// Only root can give a file away; anyone else finds a locked folder.
TEST_F(staged_file_test, another_owners_file_is_written_in_place)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
    put("theirs.pic", to_bytes("old"));
    ASSERT_EQ(chown(path("theirs.pic").c_str(), 65534, static_cast<gid_t>(-1)), 0);
    pic::staged_file staged;
    EXPECT_EQ(staged.create(path("theirs.pic").c_str()), nullptr);
}

TEST_F(staged_file_test, a_folder_the_user_cannot_write_in_is_written_in_place)
{
    if (geteuid() == 0) GTEST_SKIP() << "root writes in every folder";
    std::filesystem::create_directory(path("locked"));
    put("locked/out.pic", to_bytes("old"));
    ASSERT_EQ(chmod(path("locked").c_str(), 0555), 0);
    pic::staged_file staged;
    EXPECT_EQ(staged.create(path("locked/out.pic").c_str()), nullptr);
    ASSERT_EQ(chmod(path("locked").c_str(), 0755), 0);
}

TEST_F(staged_file_test, the_longest_name_a_folder_takes_is_staged_too)
{
    const std::string longest(255, 'n');
    pic::staged_file staged;
    write_and_close(staged.create(path(longest).c_str()), "long");
    ASSERT_TRUE(staged.put_in_place());
    EXPECT_EQ(names(), std::vector<std::string>{longest});
}

}  // namespace
