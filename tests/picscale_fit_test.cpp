// picscale --fit and --shrink-only end to end: the box's sizes, a picture that
// already fits copied as it is (through a pipe too, and cut short there), and
// what the two refuse. The sizes beside ImageMagick's are in
// picscale_peers_test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

class picscale_fit : public temp_folder_test {
   protected:
    // The out picture's size, "W x H".
    std::string size_made(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{"--filter", "box"};
        all.insert(all.end(), args.begin(), args.end());
        all.insert(all.end(), {"in.pic", "out.pic"});
        const program_result result = run(picscale, all);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        const bytes out = get("out.pic");
        if (out.size() < 4) return "none";
        return std::to_string(out[0] | out[1] << 8) + " x " + std::to_string(out[2] | out[3] << 8);
    }
};

TEST_F(picscale_fit, the_box_keeps_the_aspect_ratio_and_shrink_only_lets_no_side_grow)
{
    const struct {
        std::uint16_t width, height;
        std::vector<std::string> args;
        std::string size;
    } cases[] = {
        // The box's tighter side sets the scale; a side left out sets none.
        {1200, 1600, {"--fit", "160x160"}, "120 x 160"},
        {7, 3, {"--fit", "160x160"}, "160 x 69"},
        {7, 3, {"--fit", "160x"}, "160 x 69"},
        {7, 3, {"--fit", "x160"}, "373 x 160"},
        {333, 777, {"--fit", "x160"}, "69 x 160"},
        // At least 1.
        {1000, 3, {"--fit", "160x160"}, "160 x 1"},
        // Without --fit the size is exact, as it always was.
        {1200, 1600, {"160x160"}, "160 x 160"},
        // Only sides that would grow keep the picture's own.
        {1200, 1600, {"--fit", "--shrink-only", "160x160"}, "120 x 160"},
        {3, 1000, {"--shrink-only", "100x100"}, "3 x 100"},
        {100, 75, {"--fit", "--shrink-only", "160x160"}, "100 x 75"},
        {100, 75, {"--shrink-only", "200%"}, "100 x 75"},
        {100, 75, {"--shrink-only", "50%"}, "50 x 38"},
    };
    for (const auto& c : cases) {
        std::string words;
        for (const std::string& arg : c.args) words += arg + " ";
        SCOPED_TRACE(words + "of " + std::to_string(c.width) + " x " + std::to_string(c.height));
        put("in.pic", make_picture(c.width, c.height, 3));
        EXPECT_EQ(size_made(c.args), c.size);
    }
}

// mitchell softens a picture at its own size; a picture that already fits is
// not scaled at all, colour or mask, stored or through a pipe.
TEST_F(picscale_fit, a_picture_that_already_fits_is_copied_as_it_is)
{
    const bytes picture = make_picture(31, 17, 5);
    const bytes mask = make_mask(31, 17, 6);
    put("in.pic", picture);
    put("mask.pic", mask);
    for (const std::string size : {"31x17", "100x", "x17", "100%", "400%"}) {
        SCOPED_TRACE(size);
        expect_run(run(picscale, {"--shrink-only", "--filter", "mitchell", size, "in.pic", "out.pic"}), "",
                   picture);
        expect_run(run(picscale, {"--shrink-only", "--filter=mitchell", size, "-", "out.pic"},
                       {.input = std::string(picture.begin(), picture.end())}),
                   "", picture);
    }
    expect_run(run(picscale, {"--mask", "--shrink-only", "--fit", "--filter", "mitchell", "31x1000",
                              "mask.pic", "out.pic"}),
               "", mask);
}

// A pipe's size shows only as it is read: the rows copied before the cut stay
// on standard output, as picscale's own rows do.
TEST_F(picscale_fit, a_copy_cut_short_fails_as_a_scaled_picture_does)
{
    const bytes picture = make_picture(8, 8, 9);
    const bytes cut = first_bytes(picture, picture.size() - 5);
    put("in.pic", cut);
    const program_result stored = run(picscale, {"--shrink-only", "10x10", "in.pic", "out.pic"});
    EXPECT_EQ(stored.exit_status, 1);
    EXPECT_EQ(stored.err,
              "picscale: in.pic is truncated: it holds 191 bytes, a picture of 8 x 8 needs 196\n");
    EXPECT_FALSE(exists("out.pic"));
    const program_result piped =
        run(picscale, {"--shrink-only", "10x10"}, {.input = std::string(cut.begin(), cut.end())});
    EXPECT_EQ(piped.exit_status, 1);
    EXPECT_EQ(piped.err, "picscale: standard input is truncated\n");
    EXPECT_EQ(to_bytes(piped.out), cut);
}

TEST_F(picscale_fit, refusals)
{
    const std::string usage =
        "usage: picscale [--mask] [--filter NAME] [--fit] [--shrink-only] [--threads N] SIZE [in.pic|-] "
        "[out.pic|-]\n";
    put("in.pic", make_picture(4, 3, 7));
    put("tall.pic", make_picture(3, 4, 7));
    expect_refused(
        picscale,
        {{{"--fit", "50%", "in.pic", "out.pic"},
          "picscale: --fit takes a box (WIDTHxHEIGHT, WIDTHx or xHEIGHT), not 50%\n"},
         {{"--fit", "--fit", "2x2", "in.pic", "out.pic"}, usage + "picscale: option --fit is given twice\n"},
         {{"--shrink-only=yes", "2x2", "in.pic", "out.pic"},
          usage + "picscale: option --shrink-only takes no value\n"},
         // The box's sides are worked out before the limit applies.
         {{"--fit", "65535x", "tall.pic", "out.pic"},
          "picscale: tall.pic: size 65535 x 87380 is not supported: a PIC picture's sides are at most "
          "65535\n"}});
    EXPECT_FALSE(exists("out.pic"));
}

}  // namespace
