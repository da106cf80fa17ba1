// wmerge and maskcomp take file names as they stand ("-" is a file named
// "-"); a pipe goes in and out through /dev/stdin and /dev/stdout, as their
// man pages and the README show.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

class combining_pipes : public posix_only<> {
   protected:
    void SetUp() override
    {
        posix_only<>::SetUp();
        if (IsSkipped()) return;
        put("a.pic", a);
        put("b.pic", b);
        put("m.pic", make_mask(6, 4, 3));
        put("a.ppm", concat(to_bytes("P6\n6 4\n255\n"), bytes(a.begin() + 4, a.end())));
    }
    // A shell line in the folder; $1 to $4 are ppm2pic, pic2ppm, wmerge and maskcomp.
    program_result shell(const std::string& line) const
    {
        return run("/bin/sh", {"-c", line, "sh", ppm2pic, pic2ppm, wmerge, maskcomp});
    }
    bytes as_ppm(const std::string& name) const
    {
        const bytes picture = get(name);
        return concat(to_bytes("P6\n6 4\n255\n"), bytes(picture.begin() + 4, picture.end()));
    }

    const bytes a = make_picture(6, 4, 1);
    const bytes b = make_picture(6, 4, 2);
};

TEST_F(combining_pipes, wmerge_reads_and_writes_them_through_dev_stdin_and_dev_stdout)
{
    ASSERT_EQ(run(wmerge, {"a.pic", "b.pic", "3", "1", "named.pic"}).exit_status, 0);
    const program_result piped =
        shell("\"$1\" < a.ppm | \"$3\" /dev/stdin b.pic 3 1 /dev/stdout | \"$2\" > blend.ppm");
    EXPECT_EQ(piped.exit_status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(get("blend.ppm"), as_ppm("named.pic"));
}

TEST_F(combining_pipes, maskcomp_reads_and_writes_them_through_dev_stdin_and_dev_stdout)
{
    ASSERT_EQ(run(maskcomp, {"a.pic", "b.pic", "m.pic", "named.pic"}).exit_status, 0);
    const program_result piped =
        shell("\"$1\" < a.ppm | \"$4\" /dev/stdin b.pic m.pic /dev/stdout | \"$2\" > composite.ppm");
    EXPECT_EQ(piped.exit_status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(get("composite.ppm"), as_ppm("named.pic"));
}

// A pipe shows no length, so a colour picture through one is taken as a mask,
// a byte a pixel, as ever; a stored one is refused (maskcomp_test).
TEST_F(combining_pipes, maskcomp_takes_a_piped_mask_of_any_length)
{
    put("colour_mask.pic", a);
    ASSERT_EQ(run(maskcomp, {"a.pic", "b.pic", "m.pic", "named.pic"}).exit_status, 0);
    const program_result piped = shell("cat colour_mask.pic | \"$4\" a.pic b.pic /dev/stdin piped.pic");
    EXPECT_EQ(piped.exit_status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(get("piped.pic").size(), get("named.pic").size());
}

TEST_F(combining_pipes, a_dash_is_a_file_named_dash)
{
    put("-", b);
    const program_result result = shell("\"$3\" a.pic - 1 1 out.pic < a.pic");
    EXPECT_EQ(result.exit_status, 0);
    ASSERT_EQ(run(wmerge, {"a.pic", "b.pic", "1", "1", "named.pic"}).exit_status, 0);
    EXPECT_EQ(get("out.pic"), get("named.pic"));
}

}  // namespace
