/*
 * Runs rgbjoin over a table of cases, each giving the arguments, the files, folders and links to
 * lay out first, and the error text or out picture to expect. cases() builds the table, the
 * instantiation at the end turns each entry into a test of its own, and run_case carries it out.
 * Planes and expected pictures are mostly derived from the same make_picture bytes, so a good join
 * must give back the picture that was split. Broken inputs are made by altering a copy of
 * small_planes through with, without and cut.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/file_cases.h"
#include "tests/support/programs.h"

namespace {

using namespace testing_support;

// Expected ahead of the message when the number of arguments or an option is wrong. A bad size or
// a bad file gets its message alone.
const std::string usage = "usage: rgbjoin base width height [out.pic|-]\n";

// 4 x 3 gives planes of 12 bytes, the count the messages below are written for.
const bytes small = make_picture(4, 3, 1);
// Has to stay below small: variables of one file are initialised from top to bottom.
const file_map small_planes = plane_files("photo", small);

// Takes the map by value, so the change lands in a copy and small_planes stays whole for the other
// cases. A name not yet in the map is added.
file_map with(file_map files, const std::string& name, const bytes& content)
{
    files[name] = content;
    return files;
}

// Erasing a name that is not there does nothing, so a misspelt one would leave the case with all
// its planes.
file_map without(file_map files, const std::string& name)
{
    files.erase(name);
    return files;
}

bytes cut(const bytes& content, std::size_t length)
{
    return first_bytes(content, length);
}

std::string failure(const std::string& message)
{
    return "rgbjoin: " + message + "\n";
}

// The table also fixes the order of the checks. A bad width is reported though no plane exists, so
// sizes are read before any plane is opened. With 4 x 4 given for 4 x 3 planes all three are
// wrong, and only photo.r8 is named. At 65535 x 65535 the expected count, 4294836225, no longer
// fits a signed 32-bit number.
std::vector<file_case> cases()
{
    // With its suffix the file name comes to 203 characters, within the 255 that common Linux file
    // systems allow.
    const std::string long_base = "sub/" + std::string(200, 'n');
    // Fields must be named in the order file_case declares them, as C++ asks of designated
    // initialisers; those left out take their defaults. The cases where the out picture is a plane
    // reach it by its own name, a roundabout path, a symbolic link and a hard link, so comparing
    // names would not be enough. The roundabout path needs the folder sub to exist, or it would
    // not resolve. /dev/zero never ends, so rgbjoin has to give up once it has read more than the
    // 12 bytes it wants.
    std::vector<file_case> all{
        {.title = "joins_the_three_planes",
         .args = {"photo", "4", "3", "out.pic"},
         .inputs = small_planes,
         .out = small},
        {.title = "size_0_x_0",
         .args = {"photo", "0", "0", "out.pic"},
         .inputs = plane_files("photo", pic_header_bytes(0, 0)),
         .out = pic_header_bytes(0, 0)},
        {.title = "width_0",
         .args = {"photo", "0", "7", "out.pic"},
         .inputs = plane_files("photo", pic_header_bytes(0, 7)),
         .out = pic_header_bytes(0, 7)},
        {.title = "leading_zeros",
         .args = {"photo", "004", "0003", "out.pic"},
         .inputs = small_planes,
         .out = small},
        {.title = "long_base_name_in_a_folder",
         .args = {long_base, "4", "3", "out.pic"},
         .inputs = plane_files(long_base, small),
         .out = small},
        {.title = "base_name_with_spaces_and_percent_signs",
         .args = {"my %s photo", "4", "3", "out.pic"},
         .inputs = plane_files("my %s photo", small),
         .out = small},
        {.title = "no_arguments", .err = usage + failure("bad number of arguments")},
        {.title = "two_arguments",
         .args = {"photo", "4"},
         .inputs = small_planes,
         .err = usage + failure("bad number of arguments")},
        {.title = "five_arguments",
         .args = {"photo", "4", "3", "out.pic", "more"},
         .inputs = small_planes,
         .err = usage + failure("bad number of arguments")},
        {.title = "unknown_option",
         .args = {"--fast", "photo", "4", "3", "out.pic"},
         .inputs = small_planes,
         .err = usage + failure("unknown option --fast")},
        {.title = "bad_height",
         .args = {"photo", "4", "3x", "out.pic"},
         .inputs = small_planes,
         .err = failure("bad height \"3x\": give a whole number from 0 to 65535")},
        {.title = "size_checked_before_the_planes",
         .args = {"photo", "-4", "3", "out.pic"},
         .err = failure("bad width \"-4\": give a whole number from 0 to 65535")},
        {.title = "missing_red",
         .args = {"photo", "4", "3", "out.pic"},
         .inputs = without(small_planes, "photo.r8"),
         .err = failure("cannot open photo.r8: No such file or directory")},
        {.title = "missing_blue",
         .args = {"photo", "4", "3", "out.pic"},
         .inputs = without(small_planes, "photo.b8"),
         .err = failure("cannot open photo.b8: No such file or directory")},
        {.title = "green_is_a_folder",
         .args = {"photo", "4", "3", "out.pic"},
         .inputs = without(small_planes, "photo.g8"),
         .folders = {"photo.g8"},
         .err = failure("cannot open photo.g8: Is a directory")},
        {.title = "red_one_byte_short",
         .args = {"photo", "4", "3", "out.pic"},
         .inputs = with(small_planes, "photo.r8", cut(small_planes.at("photo.r8"), 11)),
         .err = failure("photo.r8 holds 11 bytes, not the 12 of 4 x 3")},
        {.title = "green_one_byte_long",
         .args = {"photo", "4", "3", "out.pic"},
         .inputs = with(small_planes, "photo.g8", concat(small_planes.at("photo.g8"), {7})),
         .err = failure("photo.g8 holds 13 bytes, not the 12 of 4 x 3")},
        {.title = "blue_empty",
         .args = {"photo", "4", "3", "out.pic"},
         .inputs = with(small_planes, "photo.b8", {}),
         .err = failure("photo.b8 holds 0 bytes, not the 12 of 4 x 3")},
        {.title = "one_byte",
         .args = {"photo", "1", "2", "out.pic"},
         .inputs = plane_files("photo", make_picture(1, 1, 2)),
         .err = failure("photo.r8 holds 1 byte, not the 2 of 1 x 2")},
        {.title = "planes_of_another_size_red_named_first",
         .args = {"photo", "4", "4", "out.pic"},
         .inputs = small_planes,
         .err = failure("photo.r8 holds 12 bytes, not the 16 of 4 x 4")},
        {.title = "largest_size_counts_past_32_bits",
         .args = {"photo", "65535", "65535", "out.pic"},
         .inputs = small_planes,
         .err = failure("photo.r8 holds 12 bytes, not the 4294836225 of 65535 x 65535")},
        {.title = "out_is_a_plane",
         .args = {"photo", "4", "3", "photo.r8"},
         .inputs = small_planes,
         .err = failure("out picture is the same file as photo.r8")},
        {.title = "out_is_a_plane_by_another_path",
         .args = {"photo", "4", "3", "./sub/../photo.b8"},
         .inputs = small_planes,
         .folders = {"sub"},
         .err = failure("out picture is the same file as photo.b8")},
        {.title = "out_is_a_symbolic_link_to_a_plane",
         .args = {"photo", "4", "3", "link.pic"},
         .inputs = small_planes,
         .links = {{"link.pic", "photo.g8"}},
         .err = failure("out picture is the same file as photo.g8")},
        {.title = "out_is_a_hard_link_to_a_plane",
         .args = {"photo", "4", "3", "link.pic"},
         .inputs = small_planes,
         .links = {{"link.pic", "photo.b8", true}},
         .err = failure("out picture is the same file as photo.b8")},
        {.title = "out_in_a_missing_folder",
         .args = {"photo", "4", "3", "none/out.pic"},
         .inputs = small_planes,
         .err = failure("cannot create none/out.pic: No such file or directory")},
        {.title = "out_is_a_folder",
         .args = {"photo", "4", "3", "folder"},
         .inputs = small_planes,
         .folders = {"folder"},
         .err = failure("cannot create folder: Is a directory")},
        {.title = "out_on_a_full_disk",
         .args = {"photo", "4", "3", "/dev/full"},
         .inputs = small_planes,
         .err = failure("cannot write /dev/full: No space left on device")},
        // Planes that are not plain files show their size only as they are read:
        // the run fails, and the out picture, written beside its name, is not made.
        {.title = "red_is_an_empty_device",
         .args = {"photo", "4", "3", "out.pic"},
         .inputs = without(small_planes, "photo.r8"),
         .links = {{"photo.r8", "/dev/null"}},
         .err = failure("photo.r8 holds 0 bytes, not the 12 of 4 x 3")},
        {.title = "green_is_an_endless_device",
         .args = {"photo", "4", "3", "out.pic"},
         .inputs = without(small_planes, "photo.g8"),
         .links = {{"photo.g8", "/dev/zero"}},
         .err = failure("photo.g8 holds more than the 12 bytes of 4 x 3")},
    };
    // Mostly texts that a lax parser would let through: strtol skips the blank in " 4", takes the
    // sign in "+4" and stops quietly at the point in "4.0". 65536 is one past the largest size,
    // and 99999999999 does not fit 32 bits.
    for (const std::string bad :
         {"", "abc", "-1", "+4", " 4", "4 ", "0x4", "4.0", "1e1", "65536", "99999999999"}) {
        // The bad text itself cannot go into the title, as GoogleTest allows only letters, digits
        // and underscores there. The table's growing size keeps the titles apart: 30 cases stand
        // above, so these run from bad_width_30 to bad_width_40. A case added above shifts these
        // numbers.
        all.push_back({.title = "bad_width_" + std::to_string(all.size()),
                       .args = {"photo", bad, "3", "out.pic"},
                       .inputs = small_planes,
                       .err = failure("bad width \"" + bad + "\": give a whole number from 0 to 65535")});
    }
    return all;
}

class rgbjoin_run : public file_case_test {};

TEST_P(rgbjoin_run, exit_status_messages_and_out_picture)
{
    // Only the program is passed; the case comes from the test's parameter.
    run_case(rgbjoin);
}

// Names each test by its title in place of a running number, as in
// cases/rgbjoin_run.exit_status_messages_and_out_picture/size_0_x_0. Titles must therefore be
// unique, or GoogleTest stops before running anything.
INSTANTIATE_TEST_SUITE_P(cases, rgbjoin_run, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.title; });

}  // namespace
