#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

const std::string usage =
    "usage: wmerge {picture1} {picture2} {weight1} {weight2} {picture}\n"
    "wmerge: bad number of arguments\n";

// The out picture as the plain formula gives it.
bytes blended(const bytes& picture1, const bytes& picture2, int weight1, int weight2)
{
    bytes out(picture1.begin(), picture1.begin() + 4);
    for (std::size_t i = 4; i < picture1.size(); ++i) {
        out.push_back(
            static_cast<std::uint8_t>((picture1[i] * weight1 + picture2[i] * weight2) / (weight1 + weight2)));
    }
    return out;
}

const bytes picture1 = make_picture(5, 3, 1);
const bytes picture2 = make_picture(5, 3, 2);

struct wmerge_case {
    std::string title;
    bytes first;   // a.pic
    bytes second;  // b.pic
    std::vector<std::string> args;
    std::string err;           // empty on success
    std::optional<bytes> out;  // out.pic afterwards; none when it must not exist
};

void PrintTo(const wmerge_case& c, std::ostream* os)
{
    *os << c.title;
}

class wmerge_run : public temp_folder_test, public ::testing::WithParamInterface<wmerge_case> {};

TEST_P(wmerge_run, exit_status_messages_and_out_picture)
{
    const wmerge_case& c = GetParam();
    put("a.pic", c.first);
    put("b.pic", c.second);
    expect_run(run(wmerge, c.args), c.err, c.out);
    EXPECT_EQ(get("a.pic"), c.first) << "an input changed";
    EXPECT_EQ(get("b.pic"), c.second) << "an input changed";
}

std::vector<std::string> args(const std::string& weight1, const std::string& weight2)
{
    return {"a.pic", "b.pic", weight1, weight2, "out.pic"};
}

std::string error(const std::string& message)
{
    return "wmerge: " + message + "\n";
}

const bytes empty{};
const bytes header_only = pic_header_bytes(5, 3);

INSTANTIATE_TEST_SUITE_P(
    cases, wmerge_run,
    ::testing::Values(
        wmerge_case{"no_arguments", picture1, picture2, {}, usage, std::nullopt},
        wmerge_case{"four_arguments", picture1, picture2, {"a.pic", "b.pic", "1", "1"}, usage, std::nullopt},
        wmerge_case{"six_arguments",
                    picture1,
                    picture2,
                    {"a.pic", "b.pic", "1", "1", "out.pic", "x"},
                    usage,
                    std::nullopt},
        wmerge_case{"missing_picture1",
                    picture1,
                    picture2,
                    {"none.pic", "b.pic", "1", "1", "out.pic"},
                    error("unable to open picture 1"),
                    std::nullopt},
        wmerge_case{"missing_picture2_before_bad_weights",
                    picture1,
                    picture2,
                    {"a.pic", "none.pic", "abc", "0", "out.pic"},
                    error("unable to open picture 2"),
                    std::nullopt},
        wmerge_case{"picture1_is_a_folder",
                    picture1,
                    picture2,
                    {".", "b.pic", "1", "1", "out.pic"},
                    error("unable to open picture 1"),
                    std::nullopt},
        wmerge_case{"weight_zero", picture1, picture2, args("0", "1"), error("invalid weight 1"),
                    std::nullopt},
        wmerge_case{"weight_negative", picture1, picture2, args("-1", "1"), error("invalid weight 1"),
                    std::nullopt},
        wmerge_case{"weight_256", picture1, picture2, args("256", "1"), error("invalid weight 1"),
                    std::nullopt},
        wmerge_case{"weight_65537_does_not_wrap", picture1, picture2, args("65537", "1"),
                    error("invalid weight 1"), std::nullopt},
        wmerge_case{"weight_huge", picture1, picture2, args("99999999999999999999", "1"),
                    error("invalid weight 1"), std::nullopt},
        wmerge_case{"weight_letters", picture1, picture2, args("abc", "1"), error("bad weight 1"),
                    std::nullopt},
        wmerge_case{"weight_empty", picture1, picture2, args("", "1"), error("bad weight 1"), std::nullopt},
        wmerge_case{"weight2_letters", picture1, picture2, args("1", "x"), error("bad weight 2"),
                    std::nullopt},
        wmerge_case{"weight2_65536", picture1, picture2, args("1", "65536"), error("invalid weight 2"),
                    std::nullopt},
        wmerge_case{"weight_sum_too_big", picture1, picture2, args("255", "2"), error("weight sum too big"),
                    empty},
        wmerge_case{"out_folder_missing",
                    picture1,
                    picture2,
                    {"a.pic", "b.pic", "1", "1", "no/out.pic"},
                    error("unable to open out picture"),
                    std::nullopt},
        wmerge_case{"empty_picture1", empty, picture2, args("1", "1"), error("too many colums"), empty},
        wmerge_case{"two_byte_picture1", bytes{0x10, 0x00}, picture2, args("1", "1"), error("too many lines"),
                    empty},
        wmerge_case{"width_2049", make_picture(2049, 1, 1), picture2, args("1", "1"),
                    error("too many colums"), empty},
        wmerge_case{"height_2049", make_picture(1, 2049, 1), picture2, args("1", "1"),
                    error("too many lines"), empty},
        wmerge_case{"empty_picture2", picture1, empty, args("1", "1"), error("different width pictures"),
                    empty},
        wmerge_case{"different_width", picture1, make_picture(4, 3, 2), args("1", "1"),
                    error("different width pictures"), empty},
        wmerge_case{"different_height", picture1, make_picture(5, 4, 2), args("1", "1"),
                    error("different height pictures"), empty},
        wmerge_case{"worked_example", concat(pic_header_bytes(1, 1), {255, 0, 10}),
                    concat(pic_header_bytes(1, 1), {0, 255, 11}), args("1", "2"), "",
                    concat(pic_header_bytes(1, 1), {85, 170, 10})},
        wmerge_case{"weights_3_1", picture1, picture2, args("3", "1"), "", blended(picture1, picture2, 3, 1)},
        wmerge_case{"weights_7_9", picture1, picture2, args("7", "9"), "", blended(picture1, picture2, 7, 9)},
        wmerge_case{"weights_255_1", picture1, picture2, args("255", "1"), "",
                    blended(picture1, picture2, 255, 1)},
        wmerge_case{"weights_128_128", picture1, picture2, args("128", "128"), "",
                    blended(picture1, picture2, 1, 1)},
        wmerge_case{"weights_read_like_percent_d", picture1, picture2, args(" +12abc", "5x"), "",
                    blended(picture1, picture2, 12, 5)},
        wmerge_case{"surplus_bytes_ignored", concat(picture1, {1, 2, 3}), picture2, args("2", "1"), "",
                    blended(picture1, picture2, 2, 1)},
        wmerge_case{"width_0", pic_header_bytes(0, 2048), pic_header_bytes(0, 2048), args("1", "1"), "",
                    pic_header_bytes(0, 2048)},
        wmerge_case{"width_2048", make_picture(2048, 2, 3), make_picture(2048, 2, 4), args("5", "6"), "",
                    blended(make_picture(2048, 2, 3), make_picture(2048, 2, 4), 5, 6)},
        wmerge_case{"height_2048", make_picture(1, 2048, 3), make_picture(1, 2048, 4), args("1", "3"), "",
                    blended(make_picture(1, 2048, 3), make_picture(1, 2048, 4), 1, 3)},
        wmerge_case{"picture1_truncated_in_first_row", first_bytes(picture1, 4 + 14), picture2,
                    args("1", "1"), error("picture 1 is truncated"), header_only},
        wmerge_case{"picture1_truncated_after_a_row", first_bytes(picture1, picture1.size() - 1), picture2,
                    args("1", "1"), error("picture 1 is truncated"),
                    first_bytes(blended(picture1, picture2, 1, 1), 4 + 2 * 15)},
        wmerge_case{"picture2_truncated", picture1, first_bytes(picture2, 4), args("1", "1"),
                    error("picture 2 is truncated"), header_only},
        wmerge_case{"picture2_truncated_after_many_blocks", make_picture(2048, 100, 5),
                    first_bytes(make_picture(2048, 100, 6), 4 + 2048 * 3 * 93 + 7), args("3", "4"),
                    error("picture 2 is truncated"),
                    first_bytes(blended(make_picture(2048, 100, 5), make_picture(2048, 100, 6), 3, 4),
                                4 + 2048 * 3 * 93)},
        wmerge_case{"both_truncated_picture1_first",
                    first_bytes(make_picture(2048, 100, 5), 4 + 2048 * 3 * 60),
                    first_bytes(make_picture(2048, 100, 6), 4 + 2048 * 3 * 60), args("3", "4"),
                    error("picture 1 is truncated"),
                    first_bytes(blended(make_picture(2048, 100, 5), make_picture(2048, 100, 6), 3, 4),
                                4 + 2048 * 3 * 60)},
        wmerge_case{"out_is_picture1",
                    picture1,
                    picture2,
                    {"a.pic", "b.pic", "1", "1", "a.pic"},
                    error("out picture is the same file as picture 1"),
                    std::nullopt},
        wmerge_case{"out_is_picture1_by_dot_path",
                    picture1,
                    picture2,
                    {"a.pic", "b.pic", "1", "1", "./a.pic"},
                    error("out picture is the same file as picture 1"),
                    std::nullopt},
        wmerge_case{"out_is_picture2",
                    picture1,
                    picture2,
                    {"a.pic", "b.pic", "1", "1", "b.pic"},
                    error("out picture is the same file as picture 2"),
                    std::nullopt}),
    [](const auto& info) { return info.param.title; });

class wmerge_files : public temp_folder_test {
   protected:
    void SetUp() override
    {
        temp_folder_test::SetUp();
        put("a.pic", picture1);
        put("b.pic", picture2);
    }
};

TEST_F(wmerge_files, refuses_a_link_to_an_input_as_out_picture)
{
    std::filesystem::create_hard_link(path("a.pic"), path("hard.pic"));
    std::filesystem::create_symlink("b.pic", path("soft.pic"));
    const program_result hard = run(wmerge, {"a.pic", "b.pic", "1", "1", "hard.pic"});
    const program_result soft = run(wmerge, {"a.pic", "b.pic", "1", "1", "soft.pic"});
    EXPECT_EQ(hard.exit_status, 1);
    EXPECT_EQ(hard.err, error("out picture is the same file as picture 1"));
    EXPECT_EQ(soft.exit_status, 1);
    EXPECT_EQ(soft.err, error("out picture is the same file as picture 2"));
    EXPECT_EQ(get("a.pic"), picture1);
    EXPECT_EQ(get("b.pic"), picture2);
}

TEST_F(wmerge_files, reports_a_full_disk)
{
    std::filesystem::create_symlink("/dev/full", path("full.pic"));
    for (const std::string& out : {std::string("/dev/full"), std::string("full.pic")}) {
        const program_result result = run(wmerge, {"a.pic", "b.pic", "1", "1", out});
        EXPECT_EQ(result.exit_status, 1) << out;
        EXPECT_EQ(result.err, error("unable to write out picture")) << out;
    }
}

TEST_F(wmerge_files, replaces_an_existing_out_picture)
{
    put("out.pic", make_picture(40, 40, 9));
    const program_result result = run(wmerge, {"a.pic", "b.pic", "1", "1", "out.pic"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(get("out.pic"), blended(picture1, picture2, 1, 1));
}

}  // namespace
