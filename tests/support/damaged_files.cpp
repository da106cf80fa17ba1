/*
 * Checks how a decoder fails on damaged input, both with a named output and on standard output.
 * The cut test feeds it each shorter prefix of a file and hands any picture left behind to the
 * whole-row check, which compares it with the intact picture's start.
 */
#include "tests/support/damaged_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace testing_support {

bytes damaged_file_test::expect_both_runs_fail(const std::string& program, const std::string& input,
                                               const std::string& err) const
{
    const program_result named = run(program, {input, "out.pic"});
    EXPECT_EQ(named.exit_status, 1);
    EXPECT_EQ(named.err, err);
    EXPECT_FALSE(exists("out.pic"));
    const program_result result = run(program, {input});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, err);
    return to_bytes(result.out);
}

void damaged_file_test::expect_whole_rows(const bytes& out, const bytes& intact, std::size_t row_bytes,
                                          std::size_t below) const
{
    // Stops here on a shorter output, since the unsigned size() - 4 would wrap round. With 12-byte
    // rows, 28 bytes pass as two rows after the 4-byte header.
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ((out.size() - 4) % row_bytes, 0u) << "a part of a row";
    EXPECT_LT(out.size(), below) << "rows past the damage";
    EXPECT_EQ(out, first_bytes(intact, out.size()));
}

void damaged_file_test::expect_every_cut_fails(const std::string& program, const std::string& input,
                                               const bytes& file, const bytes& intact, std::size_t row_bytes,
                                               const std::function<std::string(std::size_t)>& err) const
{
    for (std::size_t length = 0; length < file.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length));
        // An out.pic from the previous cut would otherwise be taken for this run's.
        std::filesystem::remove(path("out.pic"));
        put(input, first_bytes(file, length));
        const program_result result = run(program, {input, "out.pic"});
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.err, err(length));
        // The bound is exclusive, so the added 1 lets a complete picture pass.
        if (exists("out.pic")) expect_whole_rows(get("out.pic"), intact, row_bytes, intact.size() + 1);
    }
}

}  // namespace testing_support
