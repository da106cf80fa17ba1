/*
 * Runs the wmerge program on small picture files and compares its exit status, messages and out
 * picture with what is expected. Most cases are rows of one table: the helpers below build a row,
 * and wmerge_run carries it out in a fresh folder. Expected pictures come from blended(), a plain
 * division that owes nothing to the program's faster kernels. The wmerge_files tests cover what a
 * row does not set up: links, a full device and an out picture that already exists.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_cases.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// Compared whole, and already with its "wmerge: " prefix, so rows use it without error().
const std::string usage =
    "usage: wmerge {picture1} {picture2} {weight1} {weight2} {picture}\n"
    "wmerge: bad number of arguments\n";

// The out picture as the plain formula gives it.
bytes blended(const bytes& picture1, const bytes& picture2, int weight1, int weight2)
{
    // The four header bytes are taken from picture 1 and are not blended.
    bytes out(picture1.begin(), picture1.begin() + 4);
    for (std::size_t i = 4; i < picture1.size(); ++i) {
        // Computed in int, so nothing wraps before the division, which rounds down. With weights 1
        // and 2, channels 255 and 0 give 255 / 3 = 85, 0 and 255 give 510 / 3 = 170, and 10 and 11
        // give 32 / 3 = 10, as in the worked_example row.
        out.push_back(
            static_cast<std::uint8_t>((picture1[i] * weight1 + picture2[i] * weight2) / (weight1 + weight2)));
    }
    return out;
}

// Five columns by three rows at three bytes a pixel: 15 bytes a row and 49 in all with the header.
// The truncation rows count on these sizes.
const bytes picture1 = make_picture(5, 3, 1);
const bytes picture2 = make_picture(5, 3, 2);

// wmerge with a.pic and b.pic holding `first` and `second`.
file_case blend(std::string title, const bytes& first, const bytes& second, std::vector<std::string> args,
                std::string err, std::optional<bytes> out)
{
    return {.title = std::move(title),
            .args = std::move(args),
            .inputs = {{"a.pic", first}, {"b.pic", second}},
            .err = std::move(err),
            .out = std::move(out)};
}

// wmerge on the usual pictures, refused before any out picture is made.
file_case refused(std::string title, std::vector<std::string> args, std::string err)
{
    // nullopt means that out.pic must not exist afterwards, unlike a row with `empty`, which
    // expects the file with no bytes in it.
    return blend(std::move(title), picture1, picture2, std::move(args), std::move(err), std::nullopt);
}

// Weights stay text so that rows can pass what is no number, such as "abc" or "".
std::vector<std::string> args(const std::string& weight1, const std::string& weight2)
{
    return {"a.pic", "b.pic", weight1, weight2, "out.pic"};
}

std::string error(const std::string& message)
{
    return "wmerge: " + message + "\n";
}

// Expected where wmerge fails after it has opened the out picture but before it writes the header:
// a weight sum above 256, or sizes that are too big or differ.
const bytes empty{};
// Expected where the header was written but an input ends before its first row is complete.
const bytes header_only = pic_header_bytes(5, 3);

class wmerge_run : public file_case_test {};

TEST_P(wmerge_run, exit_status_messages_and_out_picture)
{
    run_case(wmerge);
}

// The rows also fix the order of the checks: a missing picture 2 is reported ahead of bad weights,
// and the weight sum is checked once out.pic is open. A truncated input leaves the whole rows
// before the break: picture 1 short of its last byte gives 4 + 2 * 15 bytes, and picture 2 cut 7
// bytes into its 94th row gives 93 rows. When both end at the same row, picture 1 is named. Weight
// 65537 would pass as 1 if it wrapped at 16 bits. Weights 128 and 128 must give the same picture
// as 1 and 1.
INSTANTIATE_TEST_SUITE_P(
    cases, wmerge_run,
    ::testing::Values(
        refused("no_arguments", {}, usage), refused("four_arguments", {"a.pic", "b.pic", "1", "1"}, usage),
        refused("six_arguments", {"a.pic", "b.pic", "1", "1", "out.pic", "x"}, usage),
        refused("missing_picture1", {"none.pic", "b.pic", "1", "1", "out.pic"},
                error("unable to open picture 1")),
        refused("missing_picture2_before_bad_weights", {"a.pic", "none.pic", "abc", "0", "out.pic"},
                error("unable to open picture 2")),
        refused("picture1_is_a_folder", {".", "b.pic", "1", "1", "out.pic"},
                error("unable to open picture 1")),
        refused("weight_zero", args("0", "1"), error("invalid weight 1")),
        refused("weight_negative", args("-1", "1"), error("invalid weight 1")),
        refused("weight_256", args("256", "1"), error("invalid weight 1")),
        refused("weight_65537_does_not_wrap", args("65537", "1"), error("invalid weight 1")),
        refused("weight_huge", args("99999999999999999999", "1"), error("invalid weight 1")),
        refused("weight_letters", args("abc", "1"), error("bad weight 1")),
        refused("weight_empty", args("", "1"), error("bad weight 1")),
        refused("weight2_letters", args("1", "x"), error("bad weight 2")),
        refused("weight2_65536", args("1", "65536"), error("invalid weight 2")),
        blend("weight_sum_too_big", picture1, picture2, args("255", "2"), error("weight sum too big"), empty),
        refused("out_folder_missing", {"a.pic", "b.pic", "1", "1", "no/out.pic"},
                error("unable to open out picture")),
        blend("empty_picture1", empty, picture2, args("1", "1"), error("too many colums"), empty),
        blend("two_byte_picture1", bytes{0x10, 0x00}, picture2, args("1", "1"), error("too many lines"),
              empty),
        blend("width_2049", make_picture(2049, 1, 1), picture2, args("1", "1"), error("too many colums"),
              empty),
        blend("height_2049", make_picture(1, 2049, 1), picture2, args("1", "1"), error("too many lines"),
              empty),
        blend("empty_picture2", picture1, empty, args("1", "1"), error("different width pictures"), empty),
        blend("different_width", picture1, make_picture(4, 3, 2), args("1", "1"),
              error("different width pictures"), empty),
        blend("different_height", picture1, make_picture(5, 4, 2), args("1", "1"),
              error("different height pictures"), empty),
        blend("worked_example", concat(pic_header_bytes(1, 1), {255, 0, 10}),
              concat(pic_header_bytes(1, 1), {0, 255, 11}), args("1", "2"), "",
              concat(pic_header_bytes(1, 1), {85, 170, 10})),
        blend("weights_3_1", picture1, picture2, args("3", "1"), "", blended(picture1, picture2, 3, 1)),
        blend("weights_7_9", picture1, picture2, args("7", "9"), "", blended(picture1, picture2, 7, 9)),
        blend("weights_255_1", picture1, picture2, args("255", "1"), "", blended(picture1, picture2, 255, 1)),
        blend("weights_128_128", picture1, picture2, args("128", "128"), "",
              blended(picture1, picture2, 1, 1)),
        blend("weights_read_like_percent_d", picture1, picture2, args(" +12abc", "5x"), "",
              blended(picture1, picture2, 12, 5)),
        blend("surplus_bytes_ignored", concat(picture1, {1, 2, 3}), picture2, args("2", "1"), "",
              blended(picture1, picture2, 2, 1)),
        blend("width_0", pic_header_bytes(0, 2048), pic_header_bytes(0, 2048), args("1", "1"), "",
              pic_header_bytes(0, 2048)),
        blend("width_2048", make_picture(2048, 2, 3), make_picture(2048, 2, 4), args("5", "6"), "",
              blended(make_picture(2048, 2, 3), make_picture(2048, 2, 4), 5, 6)),
        blend("height_2048", make_picture(1, 2048, 3), make_picture(1, 2048, 4), args("1", "3"), "",
              blended(make_picture(1, 2048, 3), make_picture(1, 2048, 4), 1, 3)),
        blend("picture1_truncated_in_first_row", first_bytes(picture1, 4 + 14), picture2, args("1", "1"),
              error("picture 1 is truncated"), header_only),
        blend("picture1_truncated_after_a_row", first_bytes(picture1, picture1.size() - 1), picture2,
              args("1", "1"), error("picture 1 is truncated"),
              first_bytes(blended(picture1, picture2, 1, 1), 4 + 2 * 15)),
        blend("picture2_truncated", picture1, first_bytes(picture2, 4), args("1", "1"),
              error("picture 2 is truncated"), header_only),
        blend("picture2_truncated_after_many_blocks", make_picture(2048, 100, 5),
              first_bytes(make_picture(2048, 100, 6), 4 + 2048 * 3 * 93 + 7), args("3", "4"),
              error("picture 2 is truncated"),
              first_bytes(blended(make_picture(2048, 100, 5), make_picture(2048, 100, 6), 3, 4),
                          4 + 2048 * 3 * 93)),
        blend("both_truncated_picture1_first", first_bytes(make_picture(2048, 100, 5), 4 + 2048 * 3 * 60),
              first_bytes(make_picture(2048, 100, 6), 4 + 2048 * 3 * 60), args("3", "4"),
              error("picture 1 is truncated"),
              first_bytes(blended(make_picture(2048, 100, 5), make_picture(2048, 100, 6), 3, 4),
                          4 + 2048 * 3 * 60)),
        refused("out_is_picture1", {"a.pic", "b.pic", "1", "1", "a.pic"},
                error("out picture is the same file as picture 1")),
        refused("out_is_picture1_by_dot_path", {"a.pic", "b.pic", "1", "1", "./a.pic"},
                error("out picture is the same file as picture 1")),
        refused("out_is_picture2", {"a.pic", "b.pic", "1", "1", "b.pic"},
                error("out picture is the same file as picture 2"))),
    [](const auto& info) { return info.param.title; });

class wmerge_files : public temp_folder_test {
   protected:
    void SetUp() override
    {
        // The base goes first because it makes the folder; before that folder_ is empty and put
        // would write into the current directory.
        temp_folder_test::SetUp();
        put("a.pic", picture1);
        put("b.pic", picture2);
    }
};

TEST_F(wmerge_files, refuses_a_link_to_an_input_as_out_picture)
{
    std::filesystem::create_hard_link(path("a.pic"), path("hard.pic"));
    // A relative target is resolved from the link's own folder, so this names the b.pic beside it.
    // Neither link shares its input's name, so comparing path names would not find the match.
    std::filesystem::create_symlink("b.pic", path("soft.pic"));
    const program_result hard = run(wmerge, {"a.pic", "b.pic", "1", "1", "hard.pic"});
    const program_result soft = run(wmerge, {"a.pic", "b.pic", "1", "1", "soft.pic"});
    EXPECT_EQ(hard.exit_status, 1);
    EXPECT_EQ(hard.err, error("out picture is the same file as picture 1"));
    EXPECT_EQ(soft.exit_status, 1);
    EXPECT_EQ(soft.err, error("out picture is the same file as picture 2"));
    // Opening the out picture with truncation before the comparison would have emptied an input
    // through its link, even if the run then reported the error.
    EXPECT_EQ(get("a.pic"), picture1);
    EXPECT_EQ(get("b.pic"), picture2);
}

TEST_F(wmerge_files, reports_a_full_disk)
{
    // On Linux /dev/full opens normally and fails each write with "no space left", so the error
    // expected is the one for writing, not for opening. The link reaches the same device under an
    // ordinary file name.
    std::filesystem::create_symlink("/dev/full", path("full.pic"));
    for (const std::string& out : {std::string("/dev/full"), std::string("full.pic")}) {
        const program_result result = run(wmerge, {"a.pic", "b.pic", "1", "1", out});
        EXPECT_EQ(result.exit_status, 1) << out;
        EXPECT_EQ(result.err, error("unable to write out picture")) << out;
    }
}

TEST_F(wmerge_files, replaces_an_existing_out_picture)
{
    // The old picture, 4 + 40 * 40 * 3 = 4804 bytes, is far longer than the new one of 49, so old
    // bytes left after the new picture would make the comparison fail.
    put("out.pic", make_picture(40, 40, 9));
    const program_result result = run(wmerge, {"a.pic", "b.pic", "1", "1", "out.pic"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(get("out.pic"), blended(picture1, picture2, 1, 1));
}

}  // namespace
