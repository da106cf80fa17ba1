// picinfo's reading of the sizes that GIF, WebP, BMP and Alchemy RAW headers
// give at fixed places, WebP's three kinds and alpha, BMP's old and new info
// headers (rows top down included), TIFF's none; headers cut at every byte
// and damaged.
#include "companions/picinfo/plain_size_facts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/pictures.h"

namespace {

using companions::header_state;
using companions::other_format;
using testing_support::bytes;
using testing_support::concat;
using testing_support::to_bytes;

// Gives the low count bytes of value, lowest first: little(640, 2) is 0x80, 0x02. A count of 3
// serves VP8X's sides; above 4 the shift would reach the width of value, which is undefined.
bytes little(std::uint32_t value, int count)
{
    bytes out;
    for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return out;
}

// Six bytes of signature and two sides of two bytes end at byte 10; the three bytes after them
// hold no size.
bytes gif(std::uint16_t width, std::uint16_t height)
{
    return concat(concat(to_bytes("GIF89a"), concat(little(width, 2), little(height, 2))), {0xF7, 0, 0});
}

// info is both the length written at byte 14 and the choice of layout: 12 takes two-byte sides,
// anything else four-byte ones. A negative height goes in as two's complement, -480 as 0xFFFFFE20.
bytes bmp(std::uint32_t info, std::int32_t width, std::int32_t height)
{
    const bytes file_header = concat(to_bytes("BM"), bytes(12, 0));
    if (info == 12) {
        // The sides, then the planes and the bits a pixel.
        return concat(concat(file_header, little(12, 4)),
                      concat(concat(little(static_cast<std::uint32_t>(width), 2),
                                    little(static_cast<std::uint32_t>(height), 2)),
                             {1, 0, 24, 0}));
    }
    // The length and the sides take 12 bytes of the info header and zeros fill the rest. The
    // condition keeps an info of 8 from wrapping the unsigned subtraction into a huge count.
    return concat(
        concat(concat(file_header, little(info, 4)), concat(little(static_cast<std::uint32_t>(width), 4),
                                                            little(static_cast<std::uint32_t>(height), 4))),
        bytes(info > 12 ? info - 12 : 0, 0));
}

// The chunk name must be four characters, so that data starts at byte 20, from which the damaged
// cases count. The RIFF length takes in 12 bytes before data: WEBP, the chunk name and the chunk
// length.
bytes webp(const std::string& chunk, const bytes& data)
{
    return concat(
        concat(to_bytes("RIFF"), little(static_cast<std::uint32_t>(12 + data.size()), 4)),
        concat(to_bytes("WEBP" + chunk), concat(little(static_cast<std::uint32_t>(data.size()), 4), data)));
}

// The scale bits are not zero, so a reader that did not mask them would get a wrong side: 800 is
// stored as 0x4320.
bytes vp8(std::uint16_t width, std::uint16_t height)
{
    // The frame tag, the start code, then each side in 14 bits under 2 bits of scale.
    return webp("VP8 ", concat({0x30, 0x01, 0x00, 0x9D, 0x01, 0x2A},
                               concat(little(width | 0x4000u, 2), little(height | 0x8000u, 2))));
}

// Both sides are stored less one in 14 bits, the width lowest, with alpha in bit 28. So 16384 fits
// as 0x3FFF, and 1 x 16384 with alpha packs to 0x1FFFC000.
bytes vp8l(std::uint32_t width, std::uint32_t height, bool alpha)
{
    return webp("VP8L",
                concat({0x2F}, little((width - 1) | (height - 1) << 14 | (alpha ? 1u << 28 : 0u), 4)));
}

// The sides are stored less one in three bytes, so 1 << 24 is the largest that fits, as 0xFFFFFF.
bytes vp8x(std::uint32_t width, std::uint32_t height, bool alpha)
{
    return webp("VP8X",
                concat(concat({static_cast<std::uint8_t>(alpha ? 0x10 : 0), 0, 0, 0}, little(width - 1, 3)),
                       little(height - 1, 3)));
}

// The sides go high byte first, unlike the other formats here: 640 is 0x02, 0x80. The explicit
// length of 8 keeps the signature from ending at its zero byte.
bytes raw(std::uint16_t width, std::uint16_t height)
{
    return concat(to_bytes(std::string("mhwanh\0\x04", 8)),
                  {static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width),
                   static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height)});
}

companions::format_facts read(other_format format, const bytes& file)
{
    companions::memory_source source(file);
    return companions::read_plain_size_facts(format, source);
}

struct sized_case {
    const char* title;
    other_format format;
    bytes file;
    std::uint32_t width, height;
    // Empty where the reader says nothing of alpha, which is not the same as false.
    std::optional<bool> alpha;
};

const std::vector<sized_case> sized_cases{
    {"gif", other_format::gif, gif(320, 200), 320, 200, std::nullopt},
    {"gif of 65535", other_format::gif, gif(65535, 1), 65535, 1, std::nullopt},
    {"bmp, the oldest header", other_format::bmp, bmp(12, 640, 480), 640, 480, std::nullopt},
    {"bmp, an OS/2 header", other_format::bmp, bmp(64, 640, 480), 640, 480, std::nullopt},
    {"bmp", other_format::bmp, bmp(40, 640, 480), 640, 480, std::nullopt},
    {"bmp, top down", other_format::bmp, bmp(124, 640, -480), 640, 480, std::nullopt},
    {"webp, lossy", other_format::webp, vp8(800, 600), 800, 600, false},
    {"webp, lossless", other_format::webp, vp8l(16384, 1, false), 16384, 1, false},
    {"webp, lossless with alpha", other_format::webp, vp8l(1, 16384, true), 1, 16384, true},
    {"webp, extended", other_format::webp, vp8x(1 << 24, 3, false), 1 << 24, 3, false},
    {"webp, extended with alpha", other_format::webp, vp8x(7, 9, true), 7, 9, true},
    {"alchemy raw", other_format::alchemy_raw, raw(640, 480), 640, 480, std::nullopt},
};

TEST(plain_size_facts, the_size_at_its_place)
{
    for (const sized_case& c : sized_cases) {
        SCOPED_TRACE(c.title);
        const companions::format_facts facts = read(c.format, c.file);
        EXPECT_EQ(facts.state, header_state::complete) << facts.problem;
        EXPECT_EQ(facts.width, c.width);
        EXPECT_EQ(facts.height, c.height);
        EXPECT_EQ(facts.alpha, c.alpha);
    }
    // A TIFF header only points to the directory that holds the size, here at byte 8, so it is
    // complete without a width.
    const companions::format_facts tiff =
        read(other_format::tiff, to_bytes(std::string("II*\0\x08\0\0\0", 8)));
    EXPECT_EQ(tiff.state, header_state::complete);
    EXPECT_FALSE(tiff.width);
}

// Every prefix short of where the size ends is cut.
TEST(plain_size_facts, a_header_cut_anywhere_is_cut)
{
    for (const sized_case& c : sized_cases) {
        std::size_t needed = c.file.size();
        if (c.format == other_format::gif) needed = 10;
        // Both layouts end here: 14 + 12 for the oldest header whole, 18 + 8 where the sides take
        // four bytes.
        if (c.format == other_format::bmp) needed = 26;
        for (std::size_t length = 0; length < needed; ++length) {
            const companions::format_facts facts =
                read(c.format, testing_support::first_bytes(c.file, length));
            EXPECT_EQ(facts.state, header_state::cut) << c.title << ", " << length << " bytes";
            EXPECT_FALSE(facts.width) << c.title << ", " << length << " bytes";
        }
    }
}

TEST(plain_size_facts, damaged_headers_say_how)
{
    bytes no_start_code = vp8(8, 8);
    // The chunk's data starts at 20 and the frame tag takes three bytes, so 24 is the middle byte
    // of the start code.
    no_start_code[24] = 0;
    bytes no_signature = vp8l(8, 8, false);
    no_signature[20] = 0x2E;
    // A width of -5 is damage, while the sized cases take a height of -480 as rows top down.
    const std::vector<std::tuple<other_format, bytes, std::string>> cases{
        {other_format::bmp, bmp(8, 1, 1), "an info header of 8 bytes"},
        {other_format::bmp, bmp(14, 1, 1), "an info header of 14 bytes"},
        {other_format::bmp, bmp(200, 1, 1), "an info header of 200 bytes"},
        {other_format::bmp, bmp(40, 0, 1), "the info header gives a size of 0 x 1"},
        {other_format::bmp, bmp(40, -5, 1), "the info header gives a size of -5 x 1"},
        {other_format::bmp, bmp(40, 5, 0), "the info header gives a size of 5 x 0"},
        {other_format::webp, no_start_code, "the VP8 chunk has no frame start code"},
        {other_format::webp, no_signature, "the VP8L chunk has no signature byte"},
        {other_format::webp, webp("ALPH", bytes(10, 0)), "the first chunk is not VP8, VP8L or VP8X"},
    };
    for (const auto& [format, file, problem] : cases) {
        const companions::format_facts facts = read(format, file);
        EXPECT_EQ(facts.state, header_state::damaged) << problem;
        EXPECT_EQ(facts.problem, problem);
    }
}

}  // namespace
