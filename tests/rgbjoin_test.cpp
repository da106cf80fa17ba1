#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/file_cases.h"
#include "tests/support/programs.h"

namespace {

using namespace testing_support;

const std::string usage = "usage: rgbjoin base width height [out.pic|-]\n";

const bytes small = make_picture(4, 3, 1);
const file_map small_planes = plane_files("photo", small);

file_map with(file_map files, const std::string& name, const bytes& content)
{
    files[name] = content;
    return files;
}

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

std::vector<file_case> cases()
{
    const std::string long_base = "sub/" + std::string(200, 'n');
    std::vector<file_case> all{
        {"joins_the_three_planes", {"photo", "4", "3", "out.pic"}, small_planes, {}, {}, "", small},
        {"size_0_x_0",
         {"photo", "0", "0", "out.pic"},
         plane_files("photo", pic_header_bytes(0, 0)),
         {},
         {},
         "",
         pic_header_bytes(0, 0)},
        {"width_0",
         {"photo", "0", "7", "out.pic"},
         plane_files("photo", pic_header_bytes(0, 7)),
         {},
         {},
         "",
         pic_header_bytes(0, 7)},
        {"leading_zeros", {"photo", "004", "0003", "out.pic"}, small_planes, {}, {}, "", small},
        {"long_base_name_in_a_folder",
         {long_base, "4", "3", "out.pic"},
         plane_files(long_base, small),
         {},
         {},
         "",
         small},
        {"base_name_with_spaces_and_percent_signs",
         {"my %s photo", "4", "3", "out.pic"},
         plane_files("my %s photo", small),
         {},
         {},
         "",
         small},
        {"no_arguments", {}, {}, {}, {}, usage + failure("bad number of arguments"), std::nullopt},
        {"two_arguments",
         {"photo", "4"},
         small_planes,
         {},
         {},
         usage + failure("bad number of arguments"),
         std::nullopt},
        {"five_arguments",
         {"photo", "4", "3", "out.pic", "more"},
         small_planes,
         {},
         {},
         usage + failure("bad number of arguments"),
         std::nullopt},
        {"unknown_option",
         {"--fast", "photo", "4", "3", "out.pic"},
         small_planes,
         {},
         {},
         usage + failure("unknown option --fast"),
         std::nullopt},
        {"bad_height",
         {"photo", "4", "3x", "out.pic"},
         small_planes,
         {},
         {},
         failure("bad height \"3x\": give a whole number from 0 to 65535"),
         std::nullopt},
        {"size_checked_before_the_planes",
         {"photo", "-4", "3", "out.pic"},
         {},
         {},
         {},
         failure("bad width \"-4\": give a whole number from 0 to 65535"),
         std::nullopt},
        {"missing_red",
         {"photo", "4", "3", "out.pic"},
         without(small_planes, "photo.r8"),
         {},
         {},
         failure("cannot open photo.r8: No such file or directory"),
         std::nullopt},
        {"missing_blue",
         {"photo", "4", "3", "out.pic"},
         without(small_planes, "photo.b8"),
         {},
         {},
         failure("cannot open photo.b8: No such file or directory"),
         std::nullopt},
        {"green_is_a_folder",
         {"photo", "4", "3", "out.pic"},
         without(small_planes, "photo.g8"),
         {"photo.g8"},
         {},
         failure("cannot open photo.g8: Is a directory"),
         std::nullopt},
        {"red_one_byte_short",
         {"photo", "4", "3", "out.pic"},
         with(small_planes, "photo.r8", cut(small_planes.at("photo.r8"), 11)),
         {},
         {},
         failure("photo.r8 holds 11 bytes, not the 12 of 4 x 3"),
         std::nullopt},
        {"green_one_byte_long",
         {"photo", "4", "3", "out.pic"},
         with(small_planes, "photo.g8", concat(small_planes.at("photo.g8"), {7})),
         {},
         {},
         failure("photo.g8 holds 13 bytes, not the 12 of 4 x 3"),
         std::nullopt},
        {"blue_empty",
         {"photo", "4", "3", "out.pic"},
         with(small_planes, "photo.b8", {}),
         {},
         {},
         failure("photo.b8 holds 0 bytes, not the 12 of 4 x 3"),
         std::nullopt},
        {"one_byte",
         {"photo", "1", "2", "out.pic"},
         plane_files("photo", make_picture(1, 1, 2)),
         {},
         {},
         failure("photo.r8 holds 1 byte, not the 2 of 1 x 2"),
         std::nullopt},
        {"planes_of_another_size_red_named_first",
         {"photo", "4", "4", "out.pic"},
         small_planes,
         {},
         {},
         failure("photo.r8 holds 12 bytes, not the 16 of 4 x 4"),
         std::nullopt},
        {"largest_size_counts_past_32_bits",
         {"photo", "65535", "65535", "out.pic"},
         small_planes,
         {},
         {},
         failure("photo.r8 holds 12 bytes, not the 4294836225 of 65535 x 65535"),
         std::nullopt},
        {"out_is_a_plane",
         {"photo", "4", "3", "photo.r8"},
         small_planes,
         {},
         {},
         failure("out picture is the same file as photo.r8"),
         std::nullopt},
        {"out_is_a_plane_by_another_path",
         {"photo", "4", "3", "./sub/../photo.b8"},
         small_planes,
         {"sub"},
         {},
         failure("out picture is the same file as photo.b8"),
         std::nullopt},
        {"out_is_a_symbolic_link_to_a_plane",
         {"photo", "4", "3", "link.pic"},
         small_planes,
         {},
         {{"link.pic", "photo.g8"}},
         failure("out picture is the same file as photo.g8"),
         std::nullopt},
        {"out_is_a_hard_link_to_a_plane",
         {"photo", "4", "3", "link.pic"},
         small_planes,
         {},
         {{"link.pic", "photo.b8", true}},
         failure("out picture is the same file as photo.b8"),
         std::nullopt},
        {"out_in_a_missing_folder",
         {"photo", "4", "3", "none/out.pic"},
         small_planes,
         {},
         {},
         failure("cannot create none/out.pic: No such file or directory"),
         std::nullopt},
        {"out_is_a_folder",
         {"photo", "4", "3", "folder"},
         small_planes,
         {"folder"},
         {},
         failure("cannot create folder: Is a directory"),
         std::nullopt},
        {"out_on_a_full_disk",
         {"photo", "4", "3", "/dev/full"},
         small_planes,
         {},
         {},
         failure("cannot write /dev/full: No space left on device"),
         std::nullopt},
        // Planes that are not plain files show their size only as they are read:
        // the run fails, and the out picture, written beside its name, is not made.
        {"red_is_an_empty_device",
         {"photo", "4", "3", "out.pic"},
         without(small_planes, "photo.r8"),
         {},
         {{"photo.r8", "/dev/null"}},
         failure("photo.r8 holds 0 bytes, not the 12 of 4 x 3"),
         std::nullopt},
        {"green_is_an_endless_device",
         {"photo", "4", "3", "out.pic"},
         without(small_planes, "photo.g8"),
         {},
         {{"photo.g8", "/dev/zero"}},
         failure("photo.g8 holds more than the 12 bytes of 4 x 3"),
         std::nullopt},
    };
    for (const std::string bad :
         {"", "abc", "-1", "+4", " 4", "4 ", "0x4", "4.0", "1e1", "65536", "99999999999"}) {
        all.push_back({"bad_width_" + std::to_string(all.size()),
                       {"photo", bad, "3", "out.pic"},
                       small_planes,
                       {},
                       {},
                       failure("bad width \"" + bad + "\": give a whole number from 0 to 65535"),
                       std::nullopt});
    }
    return all;
}

class rgbjoin_run : public file_case_test {};

TEST_P(rgbjoin_run, exit_status_messages_and_out_picture)
{
    run_case(rgbjoin);
}

INSTANTIATE_TEST_SUITE_P(cases, rgbjoin_run, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.title; });

}  // namespace
