#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/converter_cases.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;
using namespace converter_tests;

const bytes vga = make_picture(640, 480, 6);

// The converters name themselves as they were started: on Windows with ".exe".
const std::string raw_usage =
    raw_title + "ERROR: usage is '" + program_file_name("rawconv") + " image (.PIC)'\n";

INSTANTIATE_TEST_SUITE_P(
    rawconv_cases, converter_run,
    ::testing::Values(
        converter_case{"no_argument", rawconv, {}, {}, {}, raw_usage, 1, {}},
        converter_case{"usage_shows_what_follows_the_last_backslash",
                       rawconv,
                       {"a", "b"},
                       {},
                       {},
                       raw_title + "ERROR: usage is 'RAWCONV.EXE image (.PIC)'\n",
                       1,
                       {},
                       "C:\\TOOLS\\RAWCONV.EXE"},
        converter_case{"cannot_read", rawconv, {"photo"}, {}, {}, "ERROR: cannot read photo.pic\n", 1, {}},
        converter_case{"cannot_write",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", small}},
                       {"photo.raw"},
                       "ERROR: cannot write photo.raw\n",
                       1,
                       {}},
        converter_case{"three_byte_input",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", {4, 0, 3}}},
                       {},
                       raw_progress("photo") + "ERROR: premature EOF\n",
                       1,
                       {{"photo.raw", {}}}},
        converter_case{"vga",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", vga}},
                       {},
                       raw_progress("photo"),
                       0,
                       {{"photo.raw", raw_file(vga)}}},
        converter_case{"exactly_one_chunk",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", n_20000}},
                       {},
                       raw_progress("photo"),
                       0,
                       {{"photo.raw", raw_file(n_20000)}}},
        converter_case{"n_20001",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", n_20001}},
                       {},
                       raw_progress("photo"),
                       0,
                       {{"photo.raw", raw_file(n_20001)}}},
        converter_case{"width_40000",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", wide}},
                       {},
                       raw_progress("photo"),
                       0,
                       {{"photo.raw", raw_file(wide)}}},
        converter_case{"width_0",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", pic_header_bytes(0, 7)}},
                       {},
                       raw_progress("photo"),
                       0,
                       {{"photo.raw", raw_file(pic_header_bytes(0, 7))}}},
        converter_case{"pic_extension_doubled",
                       rawconv,
                       {"photo.pic"},
                       {{"photo.pic.pic", small}},
                       {},
                       raw_progress("photo.pic"),
                       0,
                       {{"photo.pic.raw", raw_file(small)}}},
        converter_case{"long_base_name_in_a_folder",
                       rawconv,
                       {"sub/" + long_base},
                       {{"sub/" + long_base + ".pic", small}},
                       {"sub"},
                       raw_progress("sub/" + long_base),
                       0,
                       {{"sub/" + long_base + ".raw", raw_file(small)}}},
        converter_case{"truncated_pixels",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", concat(pic_header_bytes(2, 2), {1, 2, 3, 4, 5, 6})}},
                       {},
                       raw_progress("photo") + "ERROR: premature EOF\n",
                       1,
                       {{"photo.raw", first_bytes(raw_file(make_picture(2, 2, 0)), 32)}}},
        converter_case{"truncated_in_second_chunk_keeps_the_first",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", first_bytes(n_40000, 4 + 3 * 30000)}},
                       {},
                       raw_progress("photo") + "ERROR: premature EOF\n",
                       1,
                       {{"photo.raw", first_bytes(raw_file(n_40000), 32 + 3 * 20000)}}},
        converter_case{"truncated_after_many_chunks_keeps_the_whole_ones",
                       rawconv,
                       {"photo"},
                       {{"photo.pic", first_bytes(n_400000, 4 + 3 * 330000)}},
                       {},
                       raw_progress("photo") + "ERROR: premature EOF\n",
                       1,
                       {{"photo.raw", first_bytes(raw_file(n_400000), 32 + 3 * 320000)}}},
        converter_case{
            "huge_header_few_bytes",
            rawconv,
            {"photo"},
            {{"photo.pic", concat(pic_header_bytes(65535, 65535), {1, 2, 3})}},
            {},
            raw_progress("photo") + "ERROR: premature EOF\n",
            1,
            {{"photo.raw", first_bytes(raw_file(concat(pic_header_bytes(65535, 65535), {})), 32)}}}),
    [](const auto& info) { return info.param.title; });

class converter_files : public temp_folder_test {};

TEST_F(converter_files, an_output_that_is_a_link_to_the_input_is_refused)
{
    put("photo.pic", small);
    std::filesystem::create_symlink("photo.pic", path("photo.g8"));
    const program_result split = run(rgbsplit, {"photo"});
    EXPECT_EQ(split.exit_status, 1);
    EXPECT_EQ(split.out, "ERROR: cannot write photo.g8\n");
    std::filesystem::create_hard_link(path("photo.pic"), path("photo.raw"));
    const program_result raw = run(rawconv, {"photo"});
    EXPECT_EQ(raw.exit_status, 1);
    EXPECT_EQ(raw.out, "ERROR: cannot write photo.raw\n");
    EXPECT_EQ(get("photo.pic"), small);
}

TEST_F(converter_files, an_output_on_a_full_disk_is_reported)
{
    put("photo.pic", small);
    const std::vector<std::vector<std::string>> cases{{rgbsplit, "photo.g8", rgb_progress("photo")},
                                                      {rawconv, "photo.raw", raw_progress("photo")}};
    for (const auto& c : cases) {
        const std::string& output = c[1];
        std::filesystem::create_symlink("/dev/full", path(output));
        const program_result result = run(c[0], {"photo"});
        EXPECT_EQ(result.exit_status, 1) << output;
        EXPECT_EQ(result.out, c[2] + "ERROR: cannot write " + output + "\n");
    }
}

}  // namespace
