// Pictures past 4 GiB, end to end: a sparse 40000 x 40000 picture (4.8 GB, one
// row of it stored) is read, split, wrapped and scaled, and pictures as large
// are written from sparse planes, RAW and PPM files. What comes out goes down
// pipes and FIFOs, where the test counts it and finds the stored row again, so
// nothing of that size reaches the disk. On a 32-bit system a size, count or
// offset cut to 32 bits would show here as a wrong length or a row misplaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/file_cases.h"
#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

constexpr std::uint16_t side = 40000;
constexpr std::uint64_t pixels = std::uint64_t{side} * side;
constexpr std::uint64_t row_bytes = std::uint64_t{side} * 3;
// The row that a nearest-neighbour scale to 100 x 100 takes for its last row,
// (2 * 99 + 1) * 40000 / 200: past 4 GiB in the picture.
constexpr std::uint64_t stored_row = 39800;
constexpr std::array<std::uint8_t, 3> stored_colour{0x40, 0x80, 0xC0};
// Far above what the slowest emulator takes: a run past it is ended.
constexpr auto time_limit = std::chrono::minutes(10);

bytes stored_pixels(std::size_t count)
{
    bytes row;
    for (std::size_t i = 0; i < count; ++i) row.insert(row.end(), stored_colour.begin(), stored_colour.end());
    return row;
}

// Runs of non-zero bytes and where they start.
using stored_runs = std::vector<std::pair<std::uint64_t, bytes>>;

// What came down a pipe: its length, its first bytes, and its runs of
// non-zero bytes after those.
struct stream_tally {
    std::uint64_t length = 0;
    bytes head;
    stored_runs runs;
};

bool operator==(const stream_tally& a, const stream_tally& b)
{
    return a.length == b.length && a.head == b.head && a.runs == b.runs;
}

void PrintTo(const stream_tally& t, std::ostream* os)
{
    *os << t.length << " bytes, " << t.head.size() << " bytes of head, runs at";
    for (const auto& [at, run] : t.runs) *os << " " << at << " (" << run.size() << " bytes)";
}

// Reads the descriptor to its end; more than 1 MiB of runs is a fault already.
stream_tally tally(int descriptor, std::size_t head_bytes)
{
    static const bytes zeros(std::size_t{1} << 20, 0);
    bytes block(zeros.size());
    stream_tally t;
    std::size_t kept = 0;
    for (;;) {
        const ssize_t got = read(descriptor, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        auto count = static_cast<std::size_t>(got);
        std::size_t i = 0;
        for (; i < count && t.head.size() < head_bytes; ++i) t.head.push_back(block[i]);
        if (i < count && std::memcmp(block.data() + i, zeros.data(), count - i) != 0) {
            for (; i < count; ++i) {
                if (block[i] == 0) continue;
                const std::uint64_t at = t.length + i;
                if (t.runs.empty() || t.runs.back().first + t.runs.back().second.size() != at)
                    t.runs.push_back({at, {}});
                if (kept++ < zeros.size()) t.runs.back().second.push_back(block[i]);
            }
        }
        t.length += count;
    }
    return t;
}

// A stream of `length` bytes: `head`, zeros, and the stored row's pixels at
// `stored_at`, as `stored` bytes (a plane's one, or a pixel's three).
stream_tally stream_of(std::uint64_t length, const bytes& head, std::uint64_t stored_at, const bytes& stored)
{
    return {length, head, {{stored_at, stored}}};
}

const std::string ppm_header = "P6\n40000 40000\n255\n";
const bytes raw_header = raw_file(pic_header_bytes(side, side));
const stream_tally picture_stream =
    stream_of(4 + pixels * 3, pic_header_bytes(side, side), 4 + stored_row * row_bytes, stored_pixels(side));
const stream_tally ppm_stream = stream_of(ppm_header.size() + pixels * 3, to_bytes(ppm_header),
                                          ppm_header.size() + stored_row * row_bytes, stored_pixels(side));
const stream_tally raw_stream = stream_of(raw_header.size() + pixels * 3, raw_header,
                                          raw_header.size() + stored_row * row_bytes, stored_pixels(side));
stream_tally plane_stream(std::size_t channel)
{
    return stream_of(pixels, {}, stored_row * side, bytes(side, stored_colour[channel]));
}

// What a run reads: the picture, or the same pixels as RAW, PPM or planes.
enum class input { picture, raw, ppm, planes };

struct streaming_run {
    ending end;
    std::string out;  // standard output, when it is not a stream
    std::string err;
    std::map<std::string, stream_tally> streams;  // "-" for standard output
};

struct streaming_case {
    std::string title;
    input given;
    std::string program;
    std::vector<std::string> args;
    std::string out;                              // standard output's lines; none: it is a stream
    std::map<std::string, stream_tally> streams;  // "-" standard output, else FIFOs named so
};

void PrintTo(const streaming_case& c, std::ostream* os)
{
    *os << c.title;
}

class large_picture : public posix_only<> {
   protected:
    // A file of `length` bytes that holds only `stored`, each at its offset.
    void put_sparse(const std::string& name, std::uint64_t length, const stored_runs& stored) const
    {
        const int file = open(path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        for (const auto& [at, content] : stored)
            ASSERT_EQ(pwrite(file, content.data(), content.size(), static_cast<off_t>(at)),
                      static_cast<ssize_t>(content.size()));
        ASSERT_EQ(ftruncate(file, static_cast<off_t>(length)), 0);
        close(file);
    }
    // The picture, or its pixels in another file, as `given` says, with only
    // the headers and the stored row written.
    void put_input(input given) const
    {
        const auto put_stream = [this](const std::string& name, const stream_tally& t) {
            stored_runs stored = t.runs;
            if (!t.head.empty()) stored.insert(stored.begin(), {0, t.head});
            put_sparse(name, t.length, stored);
        };
        switch (given) {
            case input::picture:
                return put_stream("big.pic", picture_stream);
            case input::raw:
                return put_stream("big.raw", raw_stream);
            case input::ppm:
                return put_stream("big.ppm", ppm_stream);
            case input::planes:
                for (std::size_t c = 0; c < 3; ++c)
                    put_stream(std::string("big.") + "rgb"[c] + "8", plane_stream(c));
                return;
        }
    }

    // Runs the program with each of the case's streams made a pipe (standard
    // output) or a FIFO, tallied as they come, and its other output in files.
    streaming_run run_streaming(const streaming_case& c) const
    {
        streaming_run result{};
        const bool piped = c.streams.contains("-");
        int out_pipe[2] = {-1, -1};
        if (piped) {
            EXPECT_EQ(pipe2(out_pipe, O_CLOEXEC), 0);
        }
        const int out_file =
            piped ? out_pipe[1]
                  : open(path("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err_file = open(path("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int null_device = open("/dev/null", O_RDONLY | O_CLOEXEC);

        std::mutex lock;
        std::vector<std::thread> readers;
        const auto read_into = [&](const std::string& name, int descriptor) {
            stream_tally t = tally(descriptor, c.streams.at(name).head.size());
            close(descriptor);
            const std::lock_guard held(lock);
            result.streams[name] = std::move(t);
        };
        for (const auto& [name, expected] : c.streams) {
            if (name == "-") continue;
            EXPECT_EQ(mkfifo(path(name).c_str(), 0644), 0);
            readers.emplace_back([&, name = name] {
                const int fifo = open(path(name).c_str(), O_RDONLY | O_CLOEXEC);
                if (fifo >= 0) read_into(name, fifo);
            });
        }
        started_program child(c.program, c.args,
                              {.folder = folder_, .descriptors = {null_device, out_file, err_file}});
        close(null_device);
        close(out_file);
        close(err_file);
        if (piped) readers.emplace_back([&] { read_into("-", out_pipe[0]); });

        std::condition_variable ended;
        bool done = false;
        std::thread watchdog([&] {
            std::unique_lock held(lock);
            if (!ended.wait_for(held, time_limit, [&] { return done; })) kill(child.pid(), SIGKILL);
        });
        result.end = child.wait();
        {
            const std::lock_guard held(lock);
            done = true;
        }
        ended.notify_one();
        watchdog.join();
        // A FIFO the program never opened still has its reader waiting.
        for (const auto& [name, expected] : c.streams) {
            if (name == "-") continue;
            const int writer = open(path(name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) close(writer);
        }
        for (std::thread& reader : readers) reader.join();
        const auto text = [this](const std::string& name) {
            const bytes content = get(name);
            return std::string(content.begin(), content.end());
        };
        if (!piped) result.out = text("out.txt");
        result.err = text("err.txt");
        return result;
    }
};

class large_streams : public large_picture, public ::testing::WithParamInterface<streaming_case> {};

// Read, written, split and wrapped: every byte comes out, the stored row in
// its place past 4 GiB.
TEST_P(large_streams, come_out_whole_with_the_stored_row_in_place)
{
    const streaming_case& c = GetParam();
    put_input(c.given);
    const streaming_run run = run_streaming(c);
    EXPECT_EQ(run.end.exit_status, 0);
    EXPECT_EQ(run.end.signal, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.streams, c.streams);
}

INSTANTIATE_TEST_SUITE_P(
    cases, large_streams,
    ::testing::Values(
        streaming_case{"pic2ppm", input::picture, pic2ppm, {"big.pic"}, "", {{"-", ppm_stream}}},
        streaming_case{
            "rgbjoin", input::planes, rgbjoin, {"big", "40000", "40000"}, "", {{"-", picture_stream}}},
        streaming_case{"raw2pic", input::raw, raw2pic, {"big.raw"}, "", {{"-", picture_stream}}},
        streaming_case{"ppm2pic", input::ppm, ppm2pic, {"big.ppm"}, "", {{"-", picture_stream}}},
        streaming_case{
            "rgbsplit",
            input::picture,
            rgbsplit,
            {"big"},
            "PIC to RGB converter\nReading PIC big.pic\nWriting big (.R8 .G8 .B8)\n",
            {{"big.r8", plane_stream(0)}, {"big.g8", plane_stream(1)}, {"big.b8", plane_stream(2)}}},
        streaming_case{"rawconv",
                       input::picture,
                       rawconv,
                       {"big"},
                       "PIC to Alchemy RAW converter\nReading PIC big.pic\nWriting RAW big.raw\n",
                       {{"big.raw", raw_stream}}}),
    [](const ::testing::TestParamInfo<streaming_case>& info) { return info.param.title; });

// Every source row is read; the nearest filter's last row is the stored one.
TEST_F(large_picture, is_scaled_down_from_every_row)
{
    put_input(input::picture);
    const program_result result = run(picscale, {"--filter", "nearest", "100x100", "big.pic", "small.pic"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    bytes expected = concat(pic_header_bytes(100, 100), bytes(99 * 100 * 3, 0));
    const bytes last_row = stored_pixels(100);
    expected.insert(expected.end(), last_row.begin(), last_row.end());
    EXPECT_EQ(get("small.pic"), expected);
}

// What picinfo tells of pictures of 65535 x 65535, 12.9 GB in colour and 4.3
// GB as a mask, and of those a byte short or long, all sparse: every count
// past 4 GiB, and the differences between them, in full.
TEST_F(large_picture, sizes_are_told_in_full)
{
    constexpr std::uint64_t largest_pixels = std::uint64_t{65535} * 65535;
    const std::vector<std::pair<std::string, std::uint64_t>> files{
        {"big.pic", 4 + pixels * 3},       {"largest.pic", 4 + largest_pixels * 3},
        {"mask.pic", 4 + largest_pixels},  {"cut.pic", 3 + largest_pixels * 3},
        {"short.pic", 3 + largest_pixels}, {"long.pic", 9 + largest_pixels * 3}};
    std::vector<std::string> names;
    for (const auto& [name, length] : files) {
        put_sparse(name, length,
                   {{0, name == "big.pic" ? pic_header_bytes(side, side) : pic_header_bytes(65535, 65535)}});
        names.push_back(name);
    }
    const program_result lines = run(picinfo, names);
    EXPECT_EQ(lines.exit_status, 1);
    EXPECT_EQ(lines.err, "");
    EXPECT_EQ(lines.out,
              "big.pic: 40000 x 40000 colour picture, 4800000004 bytes, complete\n"
              "largest.pic: 65535 x 65535 colour picture, 12884508679 bytes, complete\n"
              "mask.pic: 65535 x 65535 mask picture, 4294836229 bytes, complete\n"
              "cut.pic: 65535 x 65535, 12884508678 bytes: 1 byte short of a colour picture\n"
              "short.pic: 65535 x 65535, 4294836228 bytes: 1 byte short of a mask picture, 8589672451 bytes "
              "short of a colour picture\n"
              "long.pic: 65535 x 65535 colour picture and 5 bytes more\n");
    names.insert(names.begin(), "--json");
    const program_result json = run(picinfo, names);
    EXPECT_EQ(json.exit_status, 1);
    EXPECT_EQ(json.err, "");
    // Every picture here is square.
    const auto object = [](const std::string& name, int sides, const std::string& kind, std::uint64_t length,
                           const std::string& status) {
        return "  {\"name\": \"" + name + "\", \"width\": " + std::to_string(sides) +
               ", \"height\": " + std::to_string(sides) + ", \"kind\": \"" + kind +
               "\", \"bytes\": " + std::to_string(length) + ", \"status\": \"" + status +
               "\", \"format\": null, \"header\": null, \"problem\": null, \"channels\": null, "
               "\"bit_depth\": null, \"colour_type\": null, \"interlaced\": null, \"alpha\": null, "
               "\"coding\": null, \"arithmetic\": null, \"orientation\": null, \"oriented_width\": null, "
               "\"oriented_height\": null, \"magic\": null, \"maxval\": null, \"reason\": null}";
    };
    EXPECT_EQ(json.out, "[\n" + object("big.pic", 40000, "colour", 4800000004, "complete") + ",\n" +
                            object("largest.pic", 65535, "colour", 12884508679, "complete") + ",\n" +
                            object("mask.pic", 65535, "mask", 4294836229, "complete") + ",\n" +
                            object("cut.pic", 65535, "none", 12884508678, "between") + ",\n" +
                            object("short.pic", 65535, "none", 4294836228, "short") + ",\n" +
                            object("long.pic", 65535, "colour", 12884508684, "long") + "\n]\n");
}

// The readers' refusals of those pictures: each names both sizes in full, and
// none reads a pixel first.
TEST_F(large_picture, refusals_name_sizes_in_full)
{
    constexpr std::uint64_t largest_pixels = std::uint64_t{65535} * 65535;
    const bytes header = pic_header_bytes(65535, 65535);
    put_sparse("cut.pic", 3 + largest_pixels * 3, {{0, header}});
    put_sparse("short.pic", 3 + largest_pixels, {{0, header}});
    put_sparse("mask.pic", 4 + largest_pixels, {{0, header}});
    put_sparse("p.r8", largest_pixels, {});
    put_sparse("p.g8", largest_pixels - 1, {});
    put_sparse("p.b8", largest_pixels, {});
    const std::string cut =
        "cut.pic is truncated: it holds 12884508678 bytes, a picture of 65535 x 65535 needs "
        "12884508679\n";
    std::vector<std::tuple<std::string, std::vector<std::string>, std::string>> refusals{
        {pic2ppm, {"cut.pic", "out.pic"}, "pic2ppm: " + cut},
        {picscale, {"10x10", "cut.pic", "out.pic"}, "picscale: " + cut},
        {pic2ppm,
         {"--mask", "short.pic", "out.pic"},
         "pic2ppm: short.pic is truncated: it holds 4294836228 bytes, a mask picture of 65535 x 65535 needs "
         "4294836229\n"},
        {picscale,
         {"10x10", "mask.pic", "out.pic"},
         "picscale: mask.pic holds a mask picture of 65535 x 65535, not a colour picture: give --mask\n"},
        {rgbjoin,
         {"p", "65535", "65535", "out.pic"},
         "rgbjoin: p.g8 holds 4294836224 bytes, not the 4294836225 of 65535 x 65535\n"}};
#ifdef PNG2PIC_PROGRAM
    refusals.emplace_back(pic2png, std::vector<std::string>{"cut.pic", "out.pic"}, "pic2png: " + cut);
#endif
    for (const auto& [program, args, err] : refusals) {
        SCOPED_TRACE(program + " " + args.front());
        expect_run(run(program, args), err, std::nullopt);
    }
}

}  // namespace
