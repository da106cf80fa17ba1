// pic2png's stripes: a picture of many stripes makes the same file on any
// number of threads, one that every reader takes; a picture of one stripe
// makes the bytes libpng makes of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/address_limit.h"
#include "tests/support/fifo.h"
#include "tests/support/needs.h"
#include "tests/support/png_kinds.h"
#include "tests/support/programs.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

class pic2png_stripes : public temp_folder_test {
   protected:
    // The file pic2png makes of in.pic with these options.
    bytes made(std::vector<std::string> args)
    {
        args.insert(args.end(), {"in.pic", "out.png"});
        const program_result result = run(pic2png, args);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        return get("out.png");
    }
};

std::uint32_t checksum(const bytes& content)
{
    return static_cast<std::uint32_t>(crc32(0, content.data(), static_cast<uInt>(content.size())));
}

// Every level, by its number and by default, on pictures of several stripes
// and of one: one test a level, so that they run side by side.
class every_level : public pic2png_stripes, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(every_level, every_thread_count_makes_the_same_file_and_it_reads_back)
{
    std::vector<std::pair<std::string, bytes>> pictures = striped_pictures();
    pictures.emplace_back("photo-like 64 x 48, one stripe", photo_like(64, 48));
    pictures.emplace_back("mask 512 x 512, one stripe", make_mask(512, 512, 6));
    for (const auto& [title, picture] : pictures) {
        SCOPED_TRACE(title);
        const bool mask = title.starts_with("mask");
        std::vector<std::string> options = GetParam();
        if (mask) options.push_back("--mask");
        put("in.pic", picture);
        const bytes by_default = made(options);
        for (const char* threads : {"1", "2", "3", "8", "256"}) {
            std::vector<std::string> with_threads = options;
            with_threads.insert(with_threads.end(), {"--threads", threads});
            EXPECT_EQ(made(with_threads), by_default) << "--threads " << threads;
        }
        std::vector<std::string> back{"out.png", "out.pic"};
        if (mask) back.insert(back.begin(), "--as-mask");
        expect_run(run(png2pic, back), "", picture);
    }
}

INSTANTIATE_TEST_SUITE_P(
    levels, every_level,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--fast"},
                      std::vector<std::string>{"--level", "0"}, std::vector<std::string>{"--level", "1"},
                      std::vector<std::string>{"--level=2"}, std::vector<std::string>{"--level", "3"},
                      std::vector<std::string>{"--level", "4"}, std::vector<std::string>{"--level", "5"},
                      std::vector<std::string>{"--level", "6"}, std::vector<std::string>{"--level", "7"},
                      std::vector<std::string>{"--level", "8"}, std::vector<std::string>{"--level", "9"}),
    [](const auto& info) {
        std::string name = "default";
        for (const std::string& word : info.param) name = word;
        if (name == "--fast") return std::string("fast");
        return name == "default" ? name : "level_" + name.substr(name.size() - 1);
    });

// --fast is level 0 and the default level 1, by either name; a level with
// leading zeros is that number, as --threads and pic2jpeg's --quality read theirs.
TEST_F(pic2png_stripes, the_levels_by_their_names_are_the_same_files)
{
    for (const auto& [title, picture] : striped_pictures()) {
        SCOPED_TRACE(title);
        const std::vector<std::string> mask =
            title.starts_with("mask") ? std::vector<std::string>{"--mask"} : std::vector<std::string>{};
        put("in.pic", picture);
        const auto with = [&](std::vector<std::string> options) {
            options.insert(options.end(), mask.begin(), mask.end());
            return made(options);
        };
        EXPECT_EQ(with({"--level", "1"}), with({}));
        EXPECT_EQ(with({"--level", "0"}), with({"--fast"}));
        EXPECT_EQ(with({"--level=00"}), with({"--fast"}));
        EXPECT_EQ(with({"--level", "09"}), with({"--level", "9"}));
        EXPECT_NE(with({"--level", "1"}), with({"--level", "2"}));
        EXPECT_NE(with({"--level", "5"}), with({"--level", "6"})) << "the filter changes at 6";
    }
}

// A file of one stripe is byte for byte the one libpng makes of the picture,
// pinned here by checksums that libpng's files gave: the window narrowed for a
// small picture, a row or a column alone left unfiltered, chunks of 8192 bytes.
// Those of several stripes are pinned as the stripes first made them,
// before there were levels, by either name of the default.
TEST_F(pic2png_stripes, a_picture_of_one_stripe_keeps_its_bytes)
{
    struct pinned {
        const char* title;
        bytes picture;
        std::vector<std::string> options;
        std::uint32_t crc;
    };
    const std::vector<pinned> cases{
        {"photo-like 64 x 48", photo_like(64, 48), {}, 3881581360u},
        {"photo-like 64 x 48 --fast", photo_like(64, 48), {"--fast"}, 3608396957u},
        {"photo-like 295 x 295, the most rows of one stripe",
         photo_like(295, 295),
         {"--threads", "8"},
         2803282802u},
        {"mask 200 x 100", make_mask(200, 100, 5), {"--mask"}, 271674945u},
        {"1 x 1, the narrowest window", photo_like(1, 1), {}, 888858997u},
        {"12 x 8, a header that says a narrower window than deflate's", photo_like(12, 8), {}, 1596095630u},
        {"a row alone, unfiltered", photo_like(255, 1), {}, 2973529719u},
        {"a column alone, unfiltered", make_mask(1, 255, 6), {"--mask"}, 1776235530u},
        {"--fast 120 x 100, chunks of 8192 bytes", photo_like(120, 100), {"--fast"}, 4192310646u},
        {"photo-like 64 x 48 --level 1", photo_like(64, 48), {"--level", "1"}, 3881581360u},
        {"photo-like 64 x 48 --level 0", photo_like(64, 48), {"--level", "0"}, 3608396957u},
        {"photo-like 700 x 450, several stripes", photo_like(700, 450), {"--threads", "3"}, 1326321655u},
        {"mask 700 x 1001, several stripes --level 1",
         make_mask(700, 1001, 4),
         {"--mask", "--level", "1"},
         1120407454u},
    };
    for (const pinned& one : cases) {
        SCOPED_TRACE(one.title);
        put("in.pic", one.picture);
        EXPECT_EQ(checksum(made(one.options)), one.crc);
    }
}

// Through a pipe, the chunks of a picture of one stripe that filled before
// the cut stay written.
TEST_F(pic2png_stripes, a_picture_of_one_stripe_cut_short_keeps_its_full_chunks)
{
    const bytes cut = first_bytes(photo_like(120, 100), 4 + 60 * 120 * 3 + 5);
    const program_result result = run(pic2png, {"--fast"}, {.input = std::string(cut.begin(), cut.end())});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "pic2png: standard input is truncated\n");
    EXPECT_EQ(checksum(to_bytes(result.out)), 1061255321u);
}

// A peer that decodes out.png as bare RGB bytes: into `decoded` in the
// folder, or onto standard output as the end of a netpbm file.
struct peer_decoder {
    const char* title;
    const char* tool;
    const char* package;
    std::vector<std::string> args;
    bool onto_standard_output = false;
};

class peers_read_stripes : public pic2png_stripes, public ::testing::WithParamInterface<peer_decoder> {};

void PrintTo(const peer_decoder& peer, std::ostream* os)
{
    *os << peer.title;
}

TEST_P(peers_read_stripes, the_file_of_every_thread_count)
{
    const peer_decoder& peer = GetParam();
    NEEDS_TOOL(peer.tool, peer.package);
    const bytes picture = photo_like(700, 450);
    const bytes pixels(picture.begin() + 4, picture.end());
    put("in.pic", picture);
    for (const char* threads : {"", "1", "2", "3", "8"}) {
        SCOPED_TRACE(std::string("--threads ") + threads);
        std::vector<std::string> options;
        if (*threads != '\0') options = {"--threads", threads};
        made(options);
        const program_result decoded = run(peer.tool, peer.args);
        ASSERT_EQ(decoded.exit_status, 0);
        const bytes printed = to_bytes(decoded.out);
        EXPECT_EQ(peer.onto_standard_output && printed.size() >= pixels.size()
                      ? bytes(printed.end() - static_cast<std::ptrdiff_t>(pixels.size()), printed.end())
                      : get("decoded"),
                  pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(
    peers, peers_read_stripes,
    ::testing::Values(peer_decoder{"netpbm", "pngtopnm", "netpbm", {"out.png"}, true},
                      peer_decoder{
                          "ImageMagick", "convert", "imagemagick", {"out.png", "-depth", "8", "rgb:decoded"}},
                      peer_decoder{"libvips", "vips", "libvips-tools", {"rawsave", "out.png", "decoded"}}),
    [](const auto& info) { return std::string(info.param.title); });

// Through a pipe the cut shows only as it is read: the whole rows before it
// stay written on standard output. A stored file is refused by its size first.
TEST_F(pic2png_stripes, a_picture_cut_short_fails_as_before_with_its_whole_rows_written)
{
    const bytes picture = photo_like(700, 450);
    const std::size_t row = 700 * 3;
    // In the first stripe, between stripes, in a later one and one byte short.
    for (const std::size_t length : {4 + 10 * row, 4 + 124 * row, 4 + 300 * row + 7, picture.size() - 1}) {
        SCOPED_TRACE("cut to " + std::to_string(length));
        const bytes cut = first_bytes(picture, length);
        for (const char* threads : {"1", "4"}) {
            const program_result result =
                run(pic2png, {"--threads", threads}, {.input = std::string(cut.begin(), cut.end())});
            EXPECT_EQ(result.exit_status, 1);
            EXPECT_EQ(result.err, "pic2png: standard input is truncated\n");
            const bytes png = to_bytes(result.out);
            ASSERT_GT(png.size(), 33u);
            EXPECT_EQ(bytes(png.begin() + 12, png.begin() + 16), to_bytes("IHDR"));
        }
        put("in.pic", cut);
        const program_result stored = run(pic2png, {"in.pic", "out.png"});
        EXPECT_EQ(stored.exit_status, 1);
        EXPECT_EQ(stored.err, "pic2png: in.pic is truncated: it holds " + std::to_string(length) +
                                  " bytes, a picture of 700 x 450 needs 945004\n");
        EXPECT_FALSE(exists("out.png"));
    }
}

TEST_F(pic2png_stripes, thread_counts_it_refuses)
{
    put("a.pic", photo_like(700, 450));
    const std::string usage =
        "usage: pic2png [--mask] [--fast | --level N] [--threads N] [in.pic|-] [out.png|-]\n";
    const std::string refusal = usage + "pic2png: --threads takes a number from 1 to 256\n";
    const std::string missing = usage + "pic2png: option --threads needs a number\n";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--threads", "0", "a.pic", "x.png"},
                                               {"--threads", "257", "a.pic", "x.png"},
                                               {"--threads", "99999999999", "a.pic", "x.png"},
                                               {"--threads", "-2", "a.pic", "x.png"},
                                               {"--threads", "4x", "a.pic", "x.png"},
                                               {"--threads=0", "a.pic", "x.png"},
                                               {"--threads", "a.pic", "x.png"}}) {
        const program_result result = run(pic2png, args);
        EXPECT_EQ(result.exit_status, 1) << args[1 % args.size()];
        EXPECT_EQ(result.err, refusal) << args[1 % args.size()];
    }
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--threads", "", "a.pic", "x.png"}, {"--threads"}}) {
        const program_result result = run(pic2png, args);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.err, missing);
    }
    EXPECT_FALSE(exists("x.png"));
    expect_run(run(pic2png, {"--threads=3", "a.pic", "x.png"}), "", std::nullopt);
}

TEST_F(pic2png_stripes, a_failed_write_stops_every_thread)
{
    put("a.pic", photo_like(700, 450));
    for (const char* threads : {"1", "2", "8"}) {
        const program_result result = run(pic2png, {"--threads", threads, "a.pic", "/dev/full"});
        EXPECT_EQ(result.exit_status, 1) << threads;
        EXPECT_EQ(result.err, "pic2png: cannot write /dev/full: No space left on device\n") << threads;
    }
}

// The input is a pipe that delivers part of the picture and then waits, so the
// threads stand mid-run when the signal comes: the run ends by it, and what was
// written to standard output is the start of the whole picture's file. (A
// named out file would be removed: whole_outputs_test.)
class pic2png_stripes_on_posix : public posix_only<pic2png_stripes> {};

TEST_F(pic2png_stripes_on_posix, a_signal_ends_every_thread_and_leaves_the_chunks_written)
{
    const bytes picture = photo_like(2048, 2048);
    put("whole.pic", picture);
    expect_run(run(pic2png, {"whole.pic", "whole.png"}), "", std::nullopt);
    ASSERT_EQ(mkfifo(path("in.pic").c_str(), 0644), 0);
    const int null_device = open("/dev/null", O_RDWR);
    const int out = open(path("out.png").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const program_options options{.folder = folder_, .descriptors = {null_device, out, null_device}};
    started_program child(pic2png, {"--threads", "4", "in.pic"}, options);
    close(null_device);
    close(out);
    const int writer = open_fifo_for_writing(path("in.pic"), child.deadline());
    ASSERT_GE(writer, 0);
    const bytes part = first_bytes(picture, picture.size() / 2);
    ASSERT_EQ(write(writer, part.data(), part.size()), static_cast<ssize_t>(part.size()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto written_size = [&] {
        std::error_code missing;
        const auto size = std::filesystem::file_size(path("out.png"), missing);
        return missing ? 0 : size;
    };
    while (written_size() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(child.pid(), SIGTERM);
    const ending end = child.wait();
    close(writer);
    EXPECT_EQ(end.signal, SIGTERM);
    const bytes written = get("out.png");
    const bytes whole = get("whole.png");
    ASSERT_GT(written.size(), 0u) << "nothing was written, the case shows nothing";
    ASSERT_LT(written.size(), whole.size());
    EXPECT_EQ(written, first_bytes(whole, written.size()));
}

// Under a limit on the address space: 64 threads of the system's own stacks (8
// MiB each) and heaps took it all and the run failed with "out of memory";
// where the limit leaves room for the work of one thread and a few stacks more,
// 256 asked are as many as can start, with the same file.
TEST_F(pic2png_stripes, an_address_space_limit_means_fewer_threads_and_the_same_file)
{
    if (const auto why = address_limit_unavailable()) GTEST_SKIP() << *why;
    put("in.pic", make_picture(2048, 2048, 5));
    const bytes one_thread = made({"--threads", "1"});
    const std::string folder = path("").string();
    const auto expect_same_file = [&](long kib, const char* threads) {
        std::filesystem::remove(path("out.png"));
        const program_result result =
            run_with_address_limit(folder, kib, pic2png, {"--threads", threads, "in.pic", "out.png"});
        EXPECT_EQ(result.exit_status, 0) << kib << " KiB, --threads " << threads << ": " << result.err;
        EXPECT_EQ(get("out.png"), one_thread) << kib << " KiB, --threads " << threads;
    };
    expect_same_file(300000, "64");
    const long least = least_address_limit(folder, pic2png, {"--threads", "1", "in.pic", "out.png"});
    ASSERT_NE(least, 0);
    expect_same_file(least + 16 * 1024, "256");
}

}  // namespace
