// picscale on threads: the same picture for every thread count, at odd sizes
// where threads outnumber rows and columns, and the same bytes as before
// threads (the hashes were taken from the build before them). Pictures large
// enough for the helpers take either order of work: bands of output rows, each
// helper reading its own source rows, or source rows summed once and shared;
// from a stored file, from a pipe, and from standard input standing inside a
// file. The order of the passes is chosen by the shape, so a tall column made
// a wide row is quick; and where the system cannot start every thread asked,
// fewer make the same picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/address_limit.h"
#include "tests/support/programs.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

std::uint64_t fnv1a(const bytes& content)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint8_t byte : content) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

struct threads_case {
    const char* title;
    std::uint16_t from_width, from_height;
    bool mask;
    std::vector<std::string> options;  // the filter and size
    std::uint64_t before_threads;      // the hash of the output before threads
};

const std::vector<threads_case>& cases()
{
    static const std::vector<threads_case> all{
        {"a column into a row", 1, 509, false, {"257x1"}, 0x1bcb553ef83f5763ull},
        {"a row into a column", 509, 1, false, {"1x257"}, 0xb295db945bde97a5ull},
        {"one pixel enlarged", 1, 1, false, {"131x7"}, 0x53f0c1cb8429b7ffull},
        {"primes, wider and shorter", 257, 263, false, {"1021x97"}, 0x349c99ec1af796cfull},
        {"primes, narrower and taller", 1021, 97, false, {"251x389"}, 0x5c0cdc73a7b48d4aull},
        {"box, a long thin strip", 4001, 3, false, {"--filter", "box", "509x2"}, 0x4b659e48ee3a8da3ull},
        {"mitchell, turned shape", 97, 1009, false, {"--filter", "mitchell", "1009x97"}, 0xa8617cfb92743542ull},
        {"linear mask", 613, 211, true, {"--mask", "--filter", "linear", "307x421"}, 0xed994fdae682f9c7ull},
        {"nearest", 211, 307, false, {"--filter", "nearest", "1013x59"}, 0x789c5a274b2109fdull},
        {"lanczos3 shrinking by 20", 1999, 61, false, {"97x3"}, 0x54aafa5b70bad84dull},
        // Large enough for the helpers: bands of output rows where the height
        // grows or stays, shared rows of sums where few output rows are made.
        {"bands, enlarged down the columns", 200, 300, false, {"200x1200"}, 0xeb74445b3d994cecull},
        {"bands, the height kept", 100, 2000, false, {"60x2000"}, 0x0bf42f536977510dull},
        {"bands, linear, one row more", 96, 1600, false, {"--filter", "linear", "100x1601"}, 0xa17553a1d81875eaull},
        {"shared sums, a mask shrunk to three rows", 2000, 200, true, {"--mask", "--filter", "mitchell", "97x3"},
         0xb94d3ae81f011f96ull},
        {"shared sums, two rows", 1999, 300, false, {"300x2"}, 0x0e268cb52ecd709cull},
        // Down a pipe, shared sums whose tasks hold rows of many taps, added
        // up, and edge rows of fewer, gathered; from a file, bands.
        {"rows of many taps and of few", 800, 1600, false, {"400x400"}, 0xd1e43e978b08bd97ull},
    };
    return all;
}

class picscale_threads : public temp_folder_test {
   protected:
    bytes scaled(const threads_case& c, const std::string& threads)
    {
        std::vector<std::string> args = c.options;
        if (!threads.empty()) args.insert(args.begin(), {"--threads", threads});
        args.insert(args.end(), {"in.pic", "out.pic"});
        const program_result result = run(picscale, args);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return get("out.pic");
    }

    void put_input(const threads_case& c)
    {
        put("in.pic", c.mask ? make_mask(c.from_width, c.from_height, c.from_width)
                             : make_picture(c.from_width, c.from_height, c.from_width));
    }
};

TEST_F(picscale_threads, every_thread_count_makes_the_picture_made_before_threads)
{
    for (const threads_case& c : cases()) {
        SCOPED_TRACE(c.title);
        put_input(c);
        const bytes one = scaled(c, "1");
        EXPECT_EQ(fnv1a(one), c.before_threads);
        for (const char* threads : {"", "2", "3", "8", "64"})
            EXPECT_EQ(scaled(c, threads), one) << "--threads " << threads;
    }
}

std::vector<std::string> arguments(const threads_case& c, const std::string& threads)
{
    std::vector<std::string> args = c.options;
    args.insert(args.begin(), {"--threads", threads});
    return args;
}

// Down a pipe the rows come in order, read by the calling thread into the
// helpers' ring; standard input standing inside a file is read where its
// rows lie, from where it stands.
TEST_F(picscale_threads, a_pipe_and_standard_input_inside_a_file_give_the_same_picture)
{
    for (const threads_case& c : cases()) {
        SCOPED_TRACE(c.title);
        put_input(c);
        const bytes one = scaled(c, "1");
        const bytes input = get("in.pic");
        bytes inside(5, 'x');
        inside.insert(inside.end(), input.begin(), input.end());
        put("inside.pic", inside);
        for (const char* threads : {"2", "8"}) {
            program_options piped;
            piped.input = std::string(input.begin(), input.end());
            const program_result from_pipe = run(picscale, arguments(c, threads), piped);
            EXPECT_EQ(from_pipe.exit_status, 0) << from_pipe.err;
            EXPECT_EQ(bytes(from_pipe.out.begin(), from_pipe.out.end()), one) << "a pipe, --threads " << threads;

            std::vector<std::string> shell{"-c",
                                           "{ dd bs=5 count=1 of=/dev/null 2>/dev/null; exec \"$0\" \"$@\"; } "
                                           "< inside.pic > out.pic",
                                           picscale};
            for (const std::string& argument : arguments(c, threads)) shell.push_back(argument);
            const program_result inside_file = run("/bin/sh", shell);
            EXPECT_EQ(inside_file.exit_status, 0) << inside_file.err;
            EXPECT_EQ(get("out.pic"), one) << "inside a file, --threads " << threads;
        }
    }
}

// A pipe that ends early: the output rows its whole rows complete are written,
// then the run fails, whatever the threads.
TEST_F(picscale_threads, a_pipe_that_ends_early_gives_what_one_thread_gives)
{
    for (const threads_case& c : cases()) {
        SCOPED_TRACE(c.title);
        put_input(c);
        const bytes input = get("in.pic");
        for (const std::size_t kept : {input.size() / 2 + 1, input.size() - 1}) {
            program_options piped;
            piped.input = std::string(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(kept));
            const program_result one = run(picscale, arguments(c, "1"), piped);
            EXPECT_EQ(one.exit_status, 1);
            for (const char* threads : {"3", "8"}) {
                const program_result many = run(picscale, arguments(c, threads), piped);
                EXPECT_EQ(many.exit_status, 1) << "--threads " << threads;
                EXPECT_EQ(many.err, one.err) << "--threads " << threads;
                EXPECT_EQ(many.out, one.out) << "--threads " << threads;
            }
        }
    }
}

// Made a row from a column, the horizontal pass first would run at the
// output's width for every source row: 65535 x 65535 taps, 31 to 38 seconds.
// The vertical pass first takes each source pixel once. A run is held to a
// generous limit of processor time (ulimit -t), far above what it takes.
TEST_F(picscale_threads, a_tall_column_made_a_wide_row_runs_within_a_limit)
{
    put("column.pic", make_picture(1, 65535, 7));
    put("two.pic", make_picture(2, 65535, 8));
    for (const auto& [filter, input] : std::vector<std::pair<std::string, std::string>>{
             {"box", "column.pic"}, {"lanczos3", "column.pic"}, {"linear", "column.pic"}, {"box", "two.pic"}}) {
        SCOPED_TRACE(filter + " " + input);
        const program_result result =
            run("/bin/sh", {"-c", "ulimit -t 10 && exec \"$0\" \"$@\"", picscale, "--filter", filter, "65535x1",
                            input, "out.pic"});
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(get("out.pic").size(), 4u + 65535u * 3u);
    }
}

// Under a limit on the address space that leaves room for one thread's work
// and a few stacks more, 256 threads asked are as many as can start, and the
// picture is the same.
TEST_F(picscale_threads, an_address_space_limit_means_fewer_threads_and_the_same_picture)
{
    if (const auto why = address_limit_unavailable()) GTEST_SKIP() << *why;
    // Wide enough for a slice of columns for each of 256 threads.
    const threads_case c{"wide", 300, 50, false, {"4099x60"}, 0};
    put_input(c);
    const bytes one = scaled(c, "1");
    std::vector<std::string> args = c.options;
    args.insert(args.begin(), {"--threads", "1"});
    args.insert(args.end(), {"in.pic", "out.pic"});
    const std::string folder = path("").string();
    const long least = least_address_limit(folder, picscale, args);
    ASSERT_NE(least, 0);
    args[1] = "256";
    std::filesystem::remove(path("out.pic"));
    const program_result result = run_with_address_limit(folder, least + 16 * 1024, picscale, args);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(get("out.pic"), one);
}

}  // namespace
