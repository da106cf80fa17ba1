/*
 * Runs rgbsplit on a table of inputs and checks what it prints, its exit status and the files it
 * leaves. Three helpers build a converter_case, deriving the expected lines and planes from the
 * same base name or picture that feeds the program; cases that fit none of them are spelled out
 * field by field. Cases that leave out .args still expect messages about photo, so a run with no
 * argument has to say .args = {}.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/converter_cases.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;
using namespace converter_tests;

// 180 x 100 is 18000 pixels, exactly one rgbsplit chunk: 4 + 3 x 18000 = 54004 bytes in, 18000
// bytes out to each plane.
const bytes n_18000 = make_picture(180, 100, 3);
// The planes as they stand when the input ends before one whole chunk: already created, but filled
// only a chunk at a time.
const file_map empty_planes = {{"photo.r8", {}}, {"photo.g8", {}}, {"photo.b8", {}}};

// The converters name themselves as they were started: on Windows with ".exe".
const std::string rgb_usage =
    rgb_title + "ERROR: usage is '" + program_file_name("rgbsplit") + " image (.PIC)'\n";

// rgbsplit BASE on BASE.pic holding `picture`: the progress lines and a plane
// file of every pixel.
converter_case splits(std::string title, const bytes& picture, const std::string& base = "photo")
{
    // ".pic" is added whatever the base holds, so base "photo.pic" reads photo.pic.pic. A picture
    // that is only a header still expects the progress lines, with empty planes.
    return {.title = std::move(title),
            .program = rgbsplit,
            .args = {base},
            .inputs = {{base + ".pic", picture}},
            .out = rgb_progress(base),
            .outputs = plane_files(base, picture)};
}

// rgbsplit on a photo.pic whose pixels end early: the progress lines, then the
// error, and the planes as written up to then.
converter_case ends_early(std::string title, const bytes& stored, file_map planes)
{
    // The error has to follow the progress lines, not replace them, even when the input is shorter
    // than its 4-byte header.
    return {.title = std::move(title),
            .program = rgbsplit,
            .inputs = {{"photo.pic", stored}},
            .out = rgb_progress("photo") + premature_eof,
            .exit_status = 1,
            .outputs = std::move(planes)};
}

// rgbsplit on photo.pic where a folder stands in the way of the plane `plane`;
// the planes before it were made, empty.
converter_case cannot_write(std::string title, const std::string& plane, file_map made)
{
    // No progress line is expected, as the planes are opened before the first is printed. They
    // open in the order red, green, blue, so the case for photo.b8 lists the other two as made.
    return {.title = std::move(title),
            .program = rgbsplit,
            .inputs = {{"photo.pic", small}},
            .folders = {plane},
            .out = "ERROR: cannot write " + plane + "\n",
            .exit_status = 1,
            .outputs = std::move(made)};
}

// The cuts are counted in whole pixels after the 4-byte header. 17999 pixels are one short of a
// chunk, so nothing is written; 30000 leave one chunk of 18000; 95000 leave five, 90000 bytes a
// plane, and the last 5000 pixels are dropped. Titles become test names, so each must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    rgbsplit_cases, converter_run,
    ::testing::Values(
        converter_case{
            .title = "no_argument", .program = rgbsplit, .args = {}, .out = rgb_usage, .exit_status = 1},
        converter_case{.title = "two_arguments",
                       .program = rgbsplit,
                       .args = {"a", "b"},
                       .out = rgb_usage,
                       .exit_status = 1},
        converter_case{.title = "usage_shows_what_follows_the_last_backslash",
                       .program = rgbsplit,
                       .args = {},
                       .out = rgb_title + "ERROR: usage is 'RGBSPLIT.EXE image (.PIC)'\n",
                       .exit_status = 1,
                       .invocation_name = "C:\\TOOLS\\RGBSPLIT.EXE"},
        converter_case{.title = "cannot_read",
                       .program = rgbsplit,
                       .out = "ERROR: cannot read photo.pic\n",
                       .exit_status = 1},
        converter_case{.title = "input_is_a_folder",
                       .program = rgbsplit,
                       .folders = {"photo.pic"},
                       .out = "ERROR: cannot read photo.pic\n",
                       .exit_status = 1},
        cannot_write("cannot_write_red", "photo.r8", {}),
        cannot_write("cannot_write_green", "photo.g8", {{"photo.r8", {}}}),
        cannot_write("cannot_write_blue", "photo.b8", {{"photo.r8", {}}, {"photo.g8", {}}}),
        ends_early("three_byte_input", {4, 0, 3}, empty_planes), splits("small", small),
        splits("full_chunk_and_rest", n_20000), splits("exactly_one_chunk", n_18000),
        splits("n_20001", n_20001), splits("width_40000", wide), splits("width_0", pic_header_bytes(0, 500)),
        splits("height_0", pic_header_bytes(500, 0)),
        converter_case{.title = "surplus_ignored",
                       .program = rgbsplit,
                       .inputs = {{"photo.pic", concat(small, {1, 2, 3})}},
                       .out = rgb_progress("photo"),
                       .outputs = plane_files("photo", small)},
        splits("pic_extension_doubled", small, "photo.pic"),
        converter_case{.title = "base_name_in_a_folder",
                       .program = rgbsplit,
                       .args = {"sub/photo"},
                       .inputs = {{"sub/photo.pic", small}},
                       .folders = {"sub"},
                       .out = rgb_progress("sub/photo"),
                       .outputs = plane_files("sub/photo", small)},
        splits("long_base_name", small, long_base),
        ends_early("truncated_in_first_chunk", first_bytes(n_20000, 4 + 3 * 17999), empty_planes),
        ends_early("truncated_in_second_chunk_keeps_the_first", first_bytes(n_40000, 4 + 3 * 30000),
                   plane_files("photo", n_40000, 18000)),
        ends_early("truncated_after_many_chunks_keeps_the_whole_ones", first_bytes(n_400000, 4 + 3 * 95000),
                   plane_files("photo", n_400000, 90000)),
        ends_early("huge_header_few_bytes", concat(pic_header_bytes(65535, 65535), {1, 2, 3, 4, 5}),
                   empty_planes)),
    [](const auto& info) { return info.param.title; });

}  // namespace
