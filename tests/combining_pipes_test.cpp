// wmerge and maskcomp take file names as they stand ("-" is a file named
// "-"); a pipe goes in and out through /dev/stdin and /dev/stdout, as their
// man pages and the README show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        put("a.ppm", as_ppm("a.pic"));
    }
    // A shell line in the folder; $1 and $2 are ppm2pic and pic2ppm, $3 the program.
    program_result shell(const std::string& program, const std::string& line) const
    {
        return run("/bin/sh", {"-c", line, "sh", ppm2pic, pic2ppm, program});
    }
    // A picture of the folder as a PPM file.
    bytes as_ppm(const std::string& name) const
    {
        const bytes picture = get(name);
        return concat(to_bytes("P6\n6 4\n255\n"), bytes(picture.begin() + 4, picture.end()));
    }
    // `program` run on the named files into named.pic, then with its first
    // picture from a.ppm through ppm2pic and /dev/stdin and its out picture
    // through /dev/stdout and pic2ppm: the same picture. `others` are its
    // arguments between the two.
    void expect_piped_as_named(const std::string& program, const std::vector<std::string>& others) const
    {
        std::vector<std::string> named{"a.pic"};
        named.insert(named.end(), others.begin(), others.end());
        named.push_back("named.pic");
        ASSERT_EQ(run(program, named).exit_status, 0);
        std::string words;
        for (const std::string& word : others) words += word + " ";
        const program_result piped = shell(
            program, "\"$1\" < a.ppm | \"$3\" /dev/stdin " + words + "/dev/stdout | \"$2\" > piped.ppm");
        EXPECT_EQ(piped.exit_status, 0);
        EXPECT_EQ(piped.err, "");
        EXPECT_EQ(get("piped.ppm"), as_ppm("named.pic"));
    }

    const bytes a = make_picture(6, 4, 1);
    const bytes b = make_picture(6, 4, 2);
};

TEST_F(combining_pipes, wmerge_reads_and_writes_them_through_dev_stdin_and_dev_stdout)
{
    expect_piped_as_named(wmerge, {"b.pic", "3", "1"});
}

TEST_F(combining_pipes, maskcomp_reads_and_writes_them_through_dev_stdin_and_dev_stdout)
{
    expect_piped_as_named(maskcomp, {"b.pic", "m.pic"});
}

// A pipe shows no length, so a colour picture through one is taken as a mask,
// a byte a pixel; a stored one is refused (maskcomp_test).
TEST_F(combining_pipes, maskcomp_takes_a_piped_mask_of_any_length)
{
    put("colour_mask.pic", a);
    ASSERT_EQ(run(maskcomp, {"a.pic", "b.pic", "m.pic", "named.pic"}).exit_status, 0);
    const program_result piped =
        shell(maskcomp, "cat colour_mask.pic | \"$3\" a.pic b.pic /dev/stdin piped.pic");
    EXPECT_EQ(piped.exit_status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(get("piped.pic").size(), get("named.pic").size());
}

TEST_F(combining_pipes, a_dash_is_a_file_named_dash)
{
    put("-", b);
    const program_result result = shell(wmerge, "\"$3\" a.pic - 1 1 out.pic < a.pic");
    EXPECT_EQ(result.exit_status, 0);
    ASSERT_EQ(run(wmerge, {"a.pic", "b.pic", "1", "1", "named.pic"}).exit_status, 0);
    EXPECT_EQ(get("out.pic"), get("named.pic"));
}

}  // namespace
