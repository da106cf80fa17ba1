/*
 * Runs rawconv on PIC files and compares its output text, exit status and the RAW file it leaves.
 * Two helpers build the common cases, a whole conversion and an input that ends early; the rest
 * are spelled out, and all go through the shared converter_run test. The sizes are chosen around
 * the chunks of 20000 pixels in which the converter works, since a cut input leaves only whole
 * chunks behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/converter_cases.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;
using namespace converter_tests;

// 307200 pixels: 15 whole chunks of 20000 and a last one of 7200.
const bytes vga = make_picture(640, 480, 6);

// The converters name themselves as they were started: on Windows with ".exe".
const std::string raw_usage =
    raw_title + "ERROR: usage is '" + program_file_name("rawconv") + " image (.PIC)'\n";

// rawconv BASE on BASE.pic holding `picture`: the progress lines and the RAW
// file of every pixel.
converter_case converts(std::string title, const bytes& picture, const std::string& base = "photo")
{
    // The program appends the extensions itself, even to a base that already has one: "photo.pic"
    // reads photo.pic.pic and writes photo.pic.raw.
    return {.title = std::move(title),
            .program = rawconv,
            .args = {base},
            .inputs = {{base + ".pic", picture}},
            .out = raw_progress(base),
            .outputs = {{base + ".raw", raw_file(picture)}}};
}

// rawconv on a photo.pic whose pixels end early: the progress lines, then the
// error, and the RAW file as written up to then.
converter_case ends_early(std::string title, const bytes& stored, const bytes& written)
{
    // No .args are given, so the case relies on the default base name, photo. The progress lines
    // are expected ahead of the error because the output file is already begun when the input runs
    // out.
    return {.title = std::move(title),
            .program = rawconv,
            .inputs = {{"photo.pic", stored}},
            .out = raw_progress("photo") + premature_eof,
            .exit_status = 1,
            .outputs = {{"photo.raw", written}}};
}

// A chunk that cannot be filled is dropped whole. With 30000 of 40000 pixels stored, the first
// 20000 are written and the other 10000 are not; with 330000 of 400000, 16 chunks or 320000 pixels
// remain. Six bytes of a 2 x 2 picture fill no chunk, so only the 32-byte header is left. Three
// bytes are less than the 4-byte PIC header, and the RAW file is then empty. In cannot_write a
// folder named photo.raw stands in the output's way.
INSTANTIATE_TEST_SUITE_P(
    rawconv_cases, converter_run,
    ::testing::Values(
        converter_case{
            .title = "no_argument", .program = rawconv, .args = {}, .out = raw_usage, .exit_status = 1},
        converter_case{.title = "usage_shows_what_follows_the_last_backslash",
                       .program = rawconv,
                       .args = {"a", "b"},
                       .out = raw_title + "ERROR: usage is 'RAWCONV.EXE image (.PIC)'\n",
                       .exit_status = 1,
                       .invocation_name = "C:\\TOOLS\\RAWCONV.EXE"},
        converter_case{.title = "cannot_read",
                       .program = rawconv,
                       .out = "ERROR: cannot read photo.pic\n",
                       .exit_status = 1},
        converter_case{.title = "cannot_write",
                       .program = rawconv,
                       .inputs = {{"photo.pic", small}},
                       .folders = {"photo.raw"},
                       .out = "ERROR: cannot write photo.raw\n",
                       .exit_status = 1},
        ends_early("three_byte_input", {4, 0, 3}, {}), converts("vga", vga),
        converts("exactly_one_chunk", n_20000), converts("n_20001", n_20001), converts("width_40000", wide),
        converts("width_0", pic_header_bytes(0, 7)), converts("pic_extension_doubled", small, "photo.pic"),
        converter_case{.title = "long_base_name_in_a_folder",
                       .program = rawconv,
                       .args = {"sub/" + long_base},
                       .inputs = {{"sub/" + long_base + ".pic", small}},
                       .folders = {"sub"},
                       .out = raw_progress("sub/" + long_base),
                       .outputs = {{"sub/" + long_base + ".raw", raw_file(small)}}},
        ends_early("truncated_pixels", concat(pic_header_bytes(2, 2), {1, 2, 3, 4, 5, 6}),
                   first_bytes(raw_file(make_picture(2, 2, 0)), 32)),
        ends_early("truncated_in_second_chunk_keeps_the_first", first_bytes(n_40000, 4 + 3 * 30000),
                   first_bytes(raw_file(n_40000), 32 + 3 * 20000)),
        ends_early("truncated_after_many_chunks_keeps_the_whole_ones", first_bytes(n_400000, 4 + 3 * 330000),
                   first_bytes(raw_file(n_400000), 32 + 3 * 320000)),
        ends_early("huge_header_few_bytes", concat(pic_header_bytes(65535, 65535), {1, 2, 3}),
                   first_bytes(raw_file(concat(pic_header_bytes(65535, 65535), {})), 32))),
    [](const auto& info) { return info.param.title; });

}  // namespace
