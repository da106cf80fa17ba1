// picinfo on every kind of PNG file, each made by the test through libpng:
// gray at every bit depth, gray with alpha, RGB and RGBA at 8 and 16 bits,
// palette files, with and without a tRNS chunk, interlaced or not, as lines
// and as JSON; and a file cut inside its chunks before the image data.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "tests/support/needs.h"
#include "tests/support/png_files.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

struct png_case {
    int colour_type;
    int depth;
    bool interlaced;
    bool transparency;
    std::string said;  // after "a PNG file, not a PIC picture: 13 x 7, "
};

png_fixture fixture_of(const png_case& c)
{
    png_fixture fixture{c.colour_type, c.depth, c.interlaced, 13, 7, {}};
    fixture.samples.assign(std::size_t{13} * 7 * samples_per_pixel(c.colour_type) * (c.depth == 16 ? 2 : 1),
                           0);
    if (c.colour_type == PNG_COLOR_TYPE_PALETTE) {
        fixture.palette.assign(2, {10, 20, 30});
        if (c.transparency) fixture.palette_alpha = {0, 128};
    } else if (c.transparency) {
        fixture.key = std::array<std::uint16_t, 3>{0, 0, 0};
    }
    return fixture;
}

const std::vector<png_case> cases{
    {PNG_COLOR_TYPE_GRAY, 1, false, false, "gray, 1-bit, not interlaced"},
    {PNG_COLOR_TYPE_GRAY, 2, false, false, "gray, 2-bit, not interlaced"},
    {PNG_COLOR_TYPE_GRAY, 4, true, false, "gray, 4-bit, interlaced"},
    {PNG_COLOR_TYPE_GRAY, 8, false, true, "gray, 8-bit, not interlaced, alpha from a tRNS chunk"},
    {PNG_COLOR_TYPE_GRAY, 16, false, false, "gray, 16-bit, not interlaced"},
    {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, "gray with alpha, 8-bit, not interlaced"},
    {PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false, "gray with alpha, 16-bit, interlaced"},
    {PNG_COLOR_TYPE_RGB, 8, false, false, "RGB, 8-bit, not interlaced"},
    {PNG_COLOR_TYPE_RGB, 16, false, true, "RGB, 16-bit, not interlaced, alpha from a tRNS chunk"},
    {PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, "RGB with alpha, 8-bit, interlaced"},
    {PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false, "RGB with alpha, 16-bit, not interlaced"},
    {PNG_COLOR_TYPE_PALETTE, 1, false, false, "palette, 1-bit, not interlaced"},
    {PNG_COLOR_TYPE_PALETTE, 2, false, true, "palette, 2-bit, not interlaced, alpha from a tRNS chunk"},
    {PNG_COLOR_TYPE_PALETTE, 4, true, false, "palette, 4-bit, interlaced"},
    {PNG_COLOR_TYPE_PALETTE, 8, false, true, "palette, 8-bit, not interlaced, alpha from a tRNS chunk"},
};

class picinfo_on_png : public temp_folder_test {};

TEST_F(picinfo_on_png, every_kind_as_its_header_says)
{
    std::vector<std::string> names{"--json"};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const png_case& c = cases[i];
        const std::string name = "kind" + std::to_string(i) + ".png";
        SCOPED_TRACE(c.said);
        put(name, encode_png(fixture_of(c)));
        const program_result result = run(picinfo, {name});
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.out, name + ": a PNG file, not a PIC picture: 13 x 7, " + c.said + "\n");
        names.push_back(name);
    }
    NEEDS_TOOL("python3", "python3");
    // The same in JSON: the colour type's id, channels, depth, interlacing and alpha.
    put("out.json", to_bytes(run(picinfo, names).out));
    const program_result fields =
        run("python3", {"-c",
                        "import json,sys\n"
                        "for o in json.load(open(sys.argv[1])):\n"
                        "  print(o['width'], o['height'], o['colour_type'], o['channels'], o['bit_depth'],\n"
                        "        o['interlaced'], o['alpha'], o['header'], o['coding'], o['maxval'])",
                        "out.json"});
    std::string expected;
    for (const png_case& c : cases) {
        const char* types[] = {"gray", "?", "rgb", "palette", "gray-alpha", "?", "rgb-alpha"};
        const int channels[] = {1, 0, 3, 1, 2, 0, 4};
        expected += std::string("13 7 ") + types[c.colour_type] + " " +
                    std::to_string(channels[c.colour_type]) + " " + std::to_string(c.depth) +
                    (c.interlaced ? " True " : " False ") +
                    (c.transparency || c.colour_type >= 4 ? "True" : "False") + " complete None None\n";
    }
    EXPECT_EQ(fields.out, expected);
}

// The chunks before the image data are the header too: one cut short there
// leaves the size told and the cut said.
TEST_F(picinfo_on_png, a_file_cut_before_its_image_data)
{
    const bytes whole = encode_png(fixture_of(cases[14]));
    put("cut.png", first_bytes(whole, chunk_offset(whole, "tRNS") + 9));
    const program_result result = run(picinfo, {"cut.png"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(
        result.out,
        "cut.png: a PNG file, not a PIC picture: 13 x 7, palette, 8-bit, not interlaced, alpha from a tRNS "
        "chunk, but its header is cut short (the file ends inside the tRNS chunk)\n");
}

}  // namespace
