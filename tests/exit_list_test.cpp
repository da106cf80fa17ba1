// The exit list's rules: who gives an entry back, once, and in what order the
// outputs write what they hold.
#include "pic/exit_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<int> written;

void note_written(void* owner)
{
    written.push_back(*static_cast<int*>(owner));
}

std::filesystem::path scratch_name(const std::string& name)
{
    return std::filesystem::temp_directory_path() /
           ("exit_list_test_" + std::to_string(std::random_device()()) + "_" + name);
}

void put_file(const std::filesystem::path& path)
{
    std::ofstream(path) << "beside";
}

// A slot freed early and taken again must not put the output listed last
// before those listed earlier.
TEST(exit_list, outputs_write_in_the_order_they_were_listed)
{
    int first = 1, second = 2, third = 3, fourth = 4;
    pic::exit_entry a = pic::exit_entry::write_pending(note_written, &first);
    pic::exit_entry b = pic::exit_entry::write_pending(note_written, &second);
    pic::exit_entry c = pic::exit_entry::write_pending(note_written, &third);
    EXPECT_TRUE(b.leave());
    pic::exit_entry d = pic::exit_entry::write_pending(note_written, &fourth);
    written.clear();
    pic::write_pending_outputs();
    EXPECT_EQ(written, (std::vector<int>{1, 3, 4}));
}

// What the run's end took is gone for its owner, and a slot's next holder is
// never taken off by the entry that held it before.
TEST(exit_list, the_run_end_takes_every_entry_once)
{
    int before = 1, after = 2;
    pic::exit_entry taken = pic::exit_entry::write_pending(note_written, &before);
    pic::give_back_at_end();
    pic::exit_entry next = pic::exit_entry::write_pending(note_written, &after);
    EXPECT_FALSE(taken.leave()) << "the run's end had taken it";
    written.clear();
    pic::write_pending_outputs();
    EXPECT_EQ(written, std::vector<int>{2});
    EXPECT_TRUE(next.leave());
}

TEST(exit_list, a_name_is_removed_by_whoever_comes_first_and_only_then)
{
    const std::filesystem::path given_back = scratch_name("given_back");
    const std::filesystem::path left = scratch_name("left");
    const std::filesystem::path at_end = scratch_name("at_end");
    for (const auto& path : {given_back, left, at_end}) put_file(path);
    const std::string names[] = {given_back.string(), left.string(), at_end.string()};
    pic::exit_entry by_owner = pic::exit_entry::remove_file(names[0].c_str());
    pic::exit_entry kept = pic::exit_entry::remove_file(names[1].c_str());
    pic::exit_entry by_end = pic::exit_entry::remove_file(names[2].c_str());
    by_owner.give_back();
    kept.leave();
    pic::give_back_at_end();
    EXPECT_FALSE(std::filesystem::exists(given_back));
    EXPECT_TRUE(std::filesystem::exists(left));
    EXPECT_FALSE(std::filesystem::exists(at_end));
    // A file under the same name afterwards is someone else's.
    put_file(at_end);
    by_end.give_back();
    EXPECT_TRUE(std::filesystem::exists(at_end));
    std::filesystem::remove(left);
    std::filesystem::remove(at_end);
}

// Without room, a removal is not listed: its owner then writes in place.
TEST(exit_list, a_full_list_lists_no_more)
{
    std::vector<pic::exit_entry> entries;
    for (std::size_t i = 0; i < pic::exit_list_capacity; ++i) {
        entries.push_back(pic::exit_entry::remove_file("no file of this name"));
        ASSERT_TRUE(entries.back().listed());
    }
    EXPECT_FALSE(pic::exit_entry::remove_file("no file of this name").listed());
    entries.pop_back();
    EXPECT_TRUE(pic::exit_entry::remove_file("no file of this name").listed()) << "a slot left is free again";
}

}  // namespace
