// piccrop beside ImageMagick: the same pixels as its -crop for a window inside
// the picture and as its -background C -extent for one that reaches outside,
// across an edge or wholly beyond it, negative offsets included, for colour
// pictures and masks with the default fills and others. Its files come back
// through ppm2pic, so the two compare byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/needs.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

class piccrop_beside_imagemagick : public temp_folder_test {
   protected:
    void SetUp() override
    {
        temp_folder_test::SetUp();
        NEEDS_TOOL("convert", "imagemagick");
        // The seed comes first: a setting given after plasma: would come too late for it.
        ASSERT_EQ(run("convert", {"-seed", "5", "-size", "61x47", "plasma:fractal", "-depth", "8", "p.ppm"})
                      .exit_status,
                  0);
        ASSERT_EQ(run("convert", {"p.ppm", "-colorspace", "gray", "-depth", "8", "m.pgm"}).exit_status, 0);
        ASSERT_EQ(run(ppm2pic, {"p.ppm", "p.pic"}).exit_status, 0);
        ASSERT_EQ(run(ppm2pic, {"m.pgm", "m.pic"}).exit_status, 0);
    }

    // ImageMagick's window, as a PIC picture.
    bytes theirs(const std::vector<std::string>& operations, bool mask)
    {
        std::vector<std::string> args{mask ? "m.pgm" : "p.ppm"};
        args.insert(args.end(), operations.begin(), operations.end());
        const std::string out = mask ? "im.pgm" : "im.ppm";
        args.insert(args.end(), {"-depth", "8", out});
        const program_result made = run("convert", args);
        EXPECT_EQ(made.exit_status, 0) << made.err;
        EXPECT_EQ(run(ppm2pic, {out, "im.pic"}).exit_status, 0);
        return get("im.pic");
    }

    bytes ours(const std::vector<std::string>& args)
    {
        const program_result made = run(piccrop, args);
        EXPECT_EQ(made.exit_status, 0) << made.err;
        return get("out.pic");
    }
};

struct fill_case {
    bool mask;
    std::string fill;        // ours, empty for the default
    std::string background;  // ImageMagick's for the same
};

TEST_F(piccrop_beside_imagemagick, inside_across_and_outside)
{
    // The picture is 61 x 47.
    const std::vector<std::string> inside{"20x10+5+5", "61x47+0+0", "61x47",
                                          "1x1+60+46", "61x1+0+46", "1x47+30+0"};
    const std::vector<std::string> outside{"30x30-10-10",   "30x30+40+30", "100x100-20-20", "10x60+20-5",
                                           "80x5-10+20",    "62x47+0+0",   "61x48-0-1",     "10x10+61+0",
                                           "10x10-10+0",    "10x10+0+47",  "10x10+0-10",    "5x5+1000-1000",
                                           "3x3-1000-1000", "200x3-70+46"};
    const std::vector<fill_case> fills{{false, "", "black"},
                                       {false, "10,200,30", "rgb(10,200,30)"},
                                       {true, "", "white"},
                                       {true, "77", "gray(77)"}};
    for (const fill_case& f : fills) {
        std::vector<std::string> options;
        if (f.mask) options.push_back("--mask");
        if (!f.fill.empty()) options.insert(options.end(), {"--fill", f.fill});
        const std::string in = f.mask ? "m.pic" : "p.pic";
        for (const std::string& window : inside) {
            SCOPED_TRACE(window + (f.mask ? " of the mask, " : " of the picture, ") + f.background);
            std::vector<std::string> args = options;
            args.insert(args.end(), {window, in, "out.pic"});
            EXPECT_EQ(ours(args), theirs({"-crop", window, "+repage"}, f.mask));
        }
        for (const std::string& window : outside) {
            SCOPED_TRACE(window + (f.mask ? " of the mask, " : " of the picture, ") + f.background);
            std::vector<std::string> args = options;
            args.insert(args.end(), {window, in, "out.pic"});
            EXPECT_EQ(ours(args), theirs({"-background", f.background, "-extent", window}, f.mask));
        }
    }
}

}  // namespace
