// picinfo's reading of a PNG file's header, from hand-made chunks: every
// colour type at every bit depth PNG has and the ones it has not, interlacing,
// alpha from the colour type or a tRNS chunk, chunks passed over by their
// lengths, and every way the header is cut or damaged.
#include "companions/picinfo/png_facts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/pictures.h"

namespace {

using companions::header_state;
using testing_support::bytes;
using testing_support::concat;
using testing_support::to_bytes;

// Builds small PNG files byte by byte in memory and checks what companions::read_png_facts reports
// for them. The chunk helper frames data with its length and CRC, png strings the signature, an
// IHDR, optional chunks and an IDAT together, and read runs the reader over the result. The tests
// compare the state, the problem text and the facts found. Those on cuts and damage rely on fixed
// offsets: after the 8-byte signature the IHDR data fills bytes 16 to 28, its CRC 29 to 32, and
// the next chunk starts at 33.
std::uint32_t crc_of(const bytes& data)
{
    // A bitwise CRC-32, low bit first: it starts from all ones, folds in the reversed polynomial
    // whenever a one is shifted out, and is complemented at the end.
    std::uint32_t crc = 0xFFFFFFFF;
    for (const std::uint8_t byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xEDB88320u : 0u);
    }
    return ~crc;
}

void put_32(bytes& out, std::uint32_t value)
{
    // Most significant byte first, as PNG stores its integers: 640 goes out as 0, 0, 2, 128.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

bytes chunk(const std::string& type, const bytes& data)
{
    bytes out;
    // The length counts the data alone while the CRC covers type and data, so an empty chunk has
    // length 0 and still takes 12 bytes.
    put_32(out, static_cast<std::uint32_t>(data.size()));
    const bytes typed = concat(to_bytes(type), data);
    out.insert(out.end(), typed.begin(), typed.end());
    put_32(out, crc_of(typed));
    return out;
}

bytes header_data(std::uint32_t width, std::uint32_t height, int depth, int colour, int interlace = 0)
{
    bytes data;
    put_32(data, width);
    put_32(data, height);
    // Depth, colour type, compression, filter and interlace take a byte each, which makes 13 with
    // the two sizes. Nothing is checked here: a depth of 3 goes into the file as given.
    data.insert(data.end(), {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colour), 0, 0,
                             static_cast<std::uint8_t>(interlace)});
    return data;
}

const bytes signature = to_bytes("\x89PNG\r\n\x1a\n");

// A signature, the header chunk, `between` and the first image data chunk.
bytes png(const bytes& ihdr, const bytes& between = {})
{
    // The three IDAT bytes are no zlib stream: a header counts as complete without its pixels
    // being decoded.
    return concat(concat(concat(signature, chunk("IHDR", ihdr)), between), chunk("IDAT", {1, 2, 3}));
}

companions::format_facts read(const bytes& file)
{
    companions::memory_source source(file);
    return companions::read_png_facts(source);
}

// IEND has no data, so its CRC covers just the four letters and is the same in every PNG file.
// That gives crc_of a known value to meet.
TEST(png_facts, the_crc_of_the_tests_own_chunks_is_pngs)
{
    EXPECT_EQ(crc_of(to_bytes("IEND")), 0xAE426082u);
}

TEST(png_facts, every_colour_type_and_bit_depth)
{
    const struct {
        int colour;
        const char* type;
        // A palette pixel counts as one channel, its index, though the colour it points to has
        // three.
        int channels;
        std::vector<int> depths;
    } kinds[] = {
        {0, "gray", 1, {1, 2, 4, 8, 16}}, {2, "rgb", 3, {8, 16}},       {3, "palette", 1, {1, 2, 4, 8}},
        {4, "gray-alpha", 2, {8, 16}},    {6, "rgb-alpha", 4, {8, 16}},
    };
    for (const auto& kind : kinds) {
        // Depths 3 and 32 are in no kind's list and must be refused throughout, while 16 is
        // refused only for the palette.
        for (int depth : {1, 2, 3, 4, 8, 16, 32}) {
            SCOPED_TRACE(std::to_string(kind.colour) + " at " + std::to_string(depth));
            const bool valid = std::find(kind.depths.begin(), kind.depths.end(), depth) != kind.depths.end();
            const companions::format_facts facts = read(png(header_data(640, 480, depth, kind.colour)));
            if (!valid) {
                EXPECT_EQ(facts.state, header_state::damaged);
                EXPECT_EQ(facts.problem, "colour type " + std::to_string(kind.colour) + " at " +
                                             std::to_string(depth) + " bits is no kind of PNG");
                // The width stays unset for a refused combination, even though the IHDR chunk's
                // length and CRC are right.
                EXPECT_FALSE(facts.width);
                continue;
            }
            EXPECT_EQ(facts.state, header_state::complete) << facts.problem;
            EXPECT_EQ(facts.width, 640u);
            EXPECT_EQ(facts.height, 480u);
            EXPECT_EQ(facts.bit_depth, depth);
            EXPECT_EQ(facts.colour_type, kind.type);
            EXPECT_EQ(facts.channels, kind.channels);
            EXPECT_EQ(facts.interlaced, false);
            // Of the table's colour types just 4 and 6 pass this test, the two with alpha in their
            // pixels; none of these files has a tRNS chunk.
            EXPECT_EQ(facts.alpha, kind.colour >= 4);
        }
    }
    // All five valid colour types allow 8 bits, so here the colour type alone is at fault.
    for (int colour : {1, 5, 7, 255}) {
        EXPECT_EQ(read(png(header_data(1, 1, 8, colour))).state, header_state::damaged) << colour;
    }
}

TEST(png_facts, interlacing_and_alpha_from_a_transparency_chunk)
{
    EXPECT_EQ(read(png(header_data(9, 9, 8, 2, 1))).interlaced, true);
    // Chunks before the image data are passed over by their lengths, a tRNS
    // chunk among them wherever it is.
    const bytes before = concat(chunk("gAMA", {0, 0, 0xB1, 0x8F}), chunk("PLTE", bytes(9, 1)));
    // The same two-byte tRNS goes to all three types, though an RGB key takes six bytes, so alpha
    // rests on the chunk being there and not on its contents.
    for (const int colour : {0, 2, 3}) {
        SCOPED_TRACE(colour);
        EXPECT_EQ(read(png(header_data(9, 9, 8, colour), before)).alpha, false);
        const companions::format_facts with_key =
            read(png(header_data(9, 9, 8, colour), concat(before, chunk("tRNS", {0, 7}))));
        EXPECT_EQ(with_key.state, header_state::complete);
        EXPECT_EQ(with_key.alpha, true);
    }
    // One after the image data is no header's.
    const bytes after = concat(png(header_data(9, 9, 8, 2)), chunk("tRNS", {0, 7}));
    EXPECT_EQ(read(after).alpha, false);
}

// Every prefix of a header that runs to its image data is cut, never damaged.
TEST(png_facts, a_header_cut_anywhere_is_cut)
{
    // The chunks start at 33 (PLTE, 21 bytes), 54 (tRNS, 13 bytes) and 67 (IDAT, 15 bytes), 82
    // bytes in all.
    const bytes whole = png(header_data(9, 9, 8, 3), concat(chunk("PLTE", bytes(9, 1)), chunk("tRNS", {0})));
    const std::size_t image_data = whole.size() - 15;  // the IDAT chunk: 4 + 4 + 3 + 4 bytes
    // Starts at 8 so that the signature is whole, and stops at 74: with byte 75 the length and
    // type of IDAT are both in, which is all the reader needs to call the header complete.
    for (std::size_t length = 8; length < image_data + 8; ++length) {
        const companions::format_facts facts = read(testing_support::first_bytes(whole, length));
        EXPECT_EQ(facts.state, header_state::cut) << length << " bytes";
        // The width appears only once the IHDR chunk is in with its CRC, at 8 + 25 = 33 bytes.
        EXPECT_EQ(facts.width.has_value(), length >= 33) << length << " bytes";
    }
    EXPECT_EQ(read(testing_support::first_bytes(whole, 20)).problem, "the file ends inside the IHDR chunk");
    EXPECT_EQ(read(testing_support::first_bytes(whole, 33)).problem, "the file ends before the image data");
    EXPECT_EQ(read(testing_support::first_bytes(whole, 45)).problem, "the file ends inside the PLTE chunk");
    EXPECT_EQ(read(testing_support::first_bytes(whole, image_data + 8)).state, header_state::complete);
}

TEST(png_facts, a_damaged_header_says_how)
{
    bytes wrong_crc = png(header_data(9, 9, 8, 2));
    // Byte 29 is the first of the IHDR chunk's CRC.
    wrong_crc[29] ^= 1;
    bytes changed_field = png(header_data(9, 9, 8, 2));
    // Byte 17 is the second of the width, which becomes 3 x 65536 + 9 = 196617. That is a valid
    // size, so only the CRC can give the change away.
    changed_field[17] = 3;  // the width, after its CRC was made
    // The next three have matching CRCs, so the length or the type is what the reader must object
    // to.
    bytes long_ihdr = concat(signature, chunk("IHDR", concat(header_data(9, 9, 8, 2), {0})));
    bytes lowercase = concat(signature, chunk("ihdr", header_data(9, 9, 8, 2)));
    bytes not_letters = concat(signature, chunk(std::string("\x01\x02\x03\x04", 4), {}));
    bytes huge_chunk = concat(signature, chunk("IHDR", header_data(9, 9, 8, 2)));
    // Only a length and a type follow the header, with no data, so the length itself must be
    // judged before the missing bytes are, or the file would count as cut.
    put_32(huge_chunk, 0x80000000u);
    huge_chunk.insert(huge_chunk.end(), {'t', 'E', 'X', 't'});
    // Where the header data is kept to 10 bytes, the three added are compression, filter and
    // interlace.
    const std::vector<std::pair<bytes, std::string>> cases{
        {wrong_crc, "the IHDR chunk's CRC does not match"},
        {changed_field, "the IHDR chunk's CRC does not match"},
        {long_ihdr, "the IHDR chunk holds 14 bytes, not 13"},
        {lowercase, "the first chunk is ihdr, not IHDR"},
        {not_letters, "the first chunk is 0x01020304, not IHDR"},
        {png(header_data(0, 9, 8, 2)), "the IHDR chunk gives a size of 0 x 9"},
        {png(header_data(9, 0x80000000u, 8, 2)), "the IHDR chunk gives a size of 9 x 2147483648"},
        {png(header_data(9, 9, 8, 2, 2)), "the IHDR chunk gives interlace method 2"},
        {png(concat(testing_support::first_bytes(header_data(9, 9, 8, 2), 10), {1, 0, 0})),
         "the IHDR chunk gives compression method 1"},
        {png(concat(testing_support::first_bytes(header_data(9, 9, 8, 2), 10), {0, 1, 0})),
         "the IHDR chunk gives filter method 1"},
        {concat(concat(signature, chunk("IHDR", header_data(9, 9, 8, 2))), chunk("IEND", {})),
         "the IEND chunk comes before any image data"},
        {huge_chunk, "a tEXt chunk of 2147483648 bytes"},
    };
    for (const auto& [file, problem] : cases) {
        const companions::format_facts facts = read(file);
        EXPECT_EQ(facts.state, header_state::damaged) << problem;
        EXPECT_EQ(facts.problem, problem);
    }
}

}  // namespace
