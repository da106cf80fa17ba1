// picinfo's reading of a JPEG file's markers, from hand-made segments: every
// frame header kind (baseline, sequential, progressive, lossless and
// hierarchical, Huffman or arithmetic), precision and components, the EXIF
// orientation and the size it turns to, segments of any kind passed over,
// and every way the markers before the frame header are cut or damaged.
#include "companions/picinfo/jpeg_facts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/exif_blocks.h"
#include "tests/support/pictures.h"

namespace {

using companions::header_state;
using testing_support::bytes;
using testing_support::concat;
using testing_support::to_bytes;

// Builds one marker segment: FF, the code, a two-byte length with its high byte first, then the
// data. Data over 65533 bytes would not fit the length, which the casts would cut without a word.
bytes segment(std::uint8_t code, const bytes& data)
{
    // The length counts its own two bytes but not the marker's: 14 bytes of data give 16, in a
    // segment of 18 bytes.
    const std::size_t length = data.size() + 2;
    return concat({0xFF, code, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)},
                  data);
}

// Builds a frame header whose length and component count agree, even for 0 components or a side of
// 0, so that a test can spoil one thing at a time.
bytes frame(std::uint8_t code, std::uint16_t width, std::uint16_t height, int components, int precision = 8)
{
    // Height goes before width here, the other way round from the parameters.
    bytes data{static_cast<std::uint8_t>(precision), static_cast<std::uint8_t>(height >> 8),
               static_cast<std::uint8_t>(height),    static_cast<std::uint8_t>(width >> 8),
               static_cast<std::uint8_t>(width),     static_cast<std::uint8_t>(components)};
    // Three bytes for each component: its number, sampling factors of 1 x 1 and quantization table
    // 0. Three components make 6 + 9 bytes of data, so a length of 17.
    for (int c = 0; c < components; ++c) {
        data.push_back(static_cast<std::uint8_t>(c + 1));
        data.push_back(0x11);
        data.push_back(0);
    }
    return segment(code, data);
}

const bytes start{0xFF, 0xD8};
// The text holds zero bytes, so its size of 14 is given; without it the string would end after
// "JFIF".
const bytes jfif = segment(0xE0, to_bytes(std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)));
// Only the lengths of these segments matter to the tests: the contents are filler, 65 bytes of 3
// and 30 bytes of 4.
const bytes tables = concat(segment(0xDB, bytes(65, 3)), segment(0xC4, bytes(30, 4)));
const bytes scan = concat(segment(0xDA, {1, 1, 0, 0, 63, 0}), {0x12, 0x34, 0xFF, 0xD9});

bytes jpeg(const bytes& before_frame, const bytes& frame_header)
{
    return concat(concat(concat(start, before_frame), frame_header), scan);
}

companions::format_facts read(const bytes& file)
{
    companions::memory_source source(file);
    return companions::read_jpeg_facts(source);
}

TEST(jpeg_facts, every_kind_of_frame_header)
{
    // C4, C8 and CC are left out of the run from C0 to CF, as they start no frame.
    const struct {
        std::uint8_t code;
        const char* coding;
        bool arithmetic;
    } kinds[] = {
        {0xC0, "baseline", false},     {0xC1, "sequential", false},   {0xC2, "progressive", false},
        {0xC3, "lossless", false},     {0xC5, "hierarchical", false}, {0xC6, "hierarchical", false},
        {0xC7, "hierarchical", false}, {0xC9, "sequential", true},    {0xCA, "progressive", true},
        {0xCB, "lossless", true},      {0xCD, "hierarchical", true},  {0xCE, "hierarchical", true},
        {0xCF, "hierarchical", true},
    };
    for (const auto& kind : kinds) {
        for (const int components : {1, 3, 4}) {
            SCOPED_TRACE(std::to_string(kind.code) + ", " + std::to_string(components) + " components");
            // The precision is 12, not the default 8, so a fixed answer would show. Both sides
            // need two bytes (4032 is 0x0FC0, 3024 is 0x0BD0), so swapped bytes or swapped sides
            // would show too.
            const companions::format_facts facts =
                read(jpeg(concat(jfif, tables), frame(kind.code, 4032, 3024, components, 12)));
            EXPECT_EQ(facts.state, header_state::complete) << facts.problem;
            EXPECT_EQ(facts.width, 4032u);
            EXPECT_EQ(facts.height, 3024u);
            EXPECT_EQ(facts.channels, components);
            EXPECT_EQ(facts.bit_depth, 12);
            EXPECT_EQ(facts.coding, kind.coding);
            EXPECT_EQ(facts.arithmetic, kind.arithmetic);
            EXPECT_FALSE(facts.orientation) << "no EXIF block";
            EXPECT_EQ(facts.oriented_width, 4032u);
            EXPECT_EQ(facts.oriented_height, 3024u);
        }
    }
}

// The tables' markers C4 (DHT), C8 (JPG) and CC (DAC) are no frame headers;
// fill bytes and the markers that stand alone come between segments.
TEST(jpeg_facts, segments_and_markers_before_the_frame_header_are_passed_over)
{
    // D3 and 01 have no length after them. If one were read after D3, it would be FF 01, or 65281
    // bytes, and the skip would run past the end of the file.
    const bytes between = concat(
        concat(segment(0xC8, {1, 2}), segment(0xCC, {0, 0x11})),
        concat(to_bytes("\xff\xff\xff"), concat({0xFF, 0xD3, 0xFF, 0x01}, segment(0xFE, bytes(300, 0xFF)))));
    const companions::format_facts facts = read(jpeg(concat(tables, between), frame(0xC2, 17, 9, 3)));
    EXPECT_EQ(facts.state, header_state::complete) << facts.problem;
    EXPECT_EQ(facts.coding, "progressive");
    EXPECT_EQ(facts.width, 17u);
}

TEST(jpeg_facts, the_exif_orientation_and_the_size_it_turns_to)
{
    for (std::uint16_t orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        // The second argument is false for odd orientations and true for even ones, so both
        // settings meet orientations that keep the sides (1 to 4) and ones that swap them (5 to
        // 8).
        const bytes exif = segment(0xE1, testing_support::exif_block(orientation, orientation % 2 == 0));
        const companions::format_facts facts =
            read(jpeg(concat(concat(jfif, exif), tables), frame(0xC0, 40, 30, 3)));
        EXPECT_EQ(facts.orientation, orientation);
        // Orientations 5 to 8 include a quarter turn, so the stored 40 x 30 is shown as 30 x 40.
        EXPECT_EQ(facts.oriented_width, orientation >= 5 ? 30u : 40u);
        EXPECT_EQ(facts.oriented_height, orientation >= 5 ? 40u : 30u);
    }
    // XMP is APP1 too, and not EXIF: the EXIF block after it still counts, and
    // only the first EXIF block does.
    const bytes xmp = segment(0xE1, to_bytes("http://ns.adobe.com/xap/1.0/\0<x/>"));
    const bytes six = segment(0xE1, testing_support::exif_block(6));
    const bytes three = segment(0xE1, testing_support::exif_block(3));
    // The answer 6 proves two things: the search goes on past the XMP segment, and the later block
    // does not replace the first, which would give 3.
    EXPECT_EQ(read(jpeg(concat(concat(xmp, six), three), frame(0xC0, 40, 30, 3))).orientation, 6);
    EXPECT_FALSE(read(jpeg(xmp, frame(0xC0, 40, 30, 3))).orientation);
    // A damaged EXIF block counts as 1, as jpeg2pic --auto-orient takes it.
    const bytes damaged = segment(0xE1, to_bytes(std::string("Exif\0\0XX*\0", 10)));
    // The value is 1 and not empty, which sets a damaged block apart from a file with no EXIF
    // block, as in the XMP case above.
    EXPECT_EQ(read(jpeg(damaged, frame(0xC0, 40, 30, 3))).orientation, 1);
}

// Every prefix of the markers up to the frame header's end is cut, never damaged.
TEST(jpeg_facts, markers_cut_anywhere_are_cut)
{
    const bytes before = concat(concat(jfif, segment(0xE1, testing_support::exif_block(6))), tables);
    const bytes whole = jpeg(before, frame(0xC0, 40, 30, 3));
    // The offset just past the frame header; the scan that jpeg() adds comes after it.
    const std::size_t frame_end = start.size() + before.size() + frame(0xC0, 40, 30, 3).size();
    // Starts from an empty file, so a missing or halved start marker counts as cut too. The width
    // must stay unset even at lengths where its own bytes have already been read.
    for (std::size_t length = 0; length < frame_end; ++length) {
        const companions::format_facts facts = read(testing_support::first_bytes(whole, length));
        EXPECT_EQ(facts.state, header_state::cut) << length << " bytes";
        EXPECT_EQ(facts.problem, "the file ends before the frame header");
        EXPECT_FALSE(facts.width);
    }
    // Exactly this many bytes are enough: nothing of the scan is needed.
    EXPECT_EQ(read(testing_support::first_bytes(whole, frame_end)).state, header_state::complete);
}

TEST(jpeg_facts, damaged_markers_say_how)
{
    // Byte 3 is the low byte of the length, which goes from 17 to 14. The last three bytes go as
    // well, so the segment still ends where its length says and only the count of 3 components,
    // which needs 17, disagrees.
    bytes short_frame = frame(0xC0, 40, 30, 3);
    short_frame[3] -= 3;  // the length, one component short
    short_frame.resize(short_frame.size() - 3);
    // Offsets count from the start of the file and name the marker's own FF: after one fill byte
    // at 2 it is at 3, and after the start marker and the 18-byte JFIF segment the next is due at
    // 20. The header with two bytes of data ends before its component count, which is told as 0;
    // reading on into the scan would find 8 there. With 0 components a length of 8 does fit, so
    // that case gets as far as the check of the sizes.
    const std::vector<std::pair<bytes, std::string>> cases{
        {concat(start, {0x12, 0xFF, 0xC0}), "no marker at byte 2"},
        {concat(concat(start, jfif), {0x00}), "no marker at byte 20"},
        {concat(start, scan), "marker 0xDA at byte 2 comes before any frame header"},
        {concat(start, {0xFF, 0xD9}), "marker 0xD9 at byte 2 comes before any frame header"},
        {concat(start, {0xFF, 0xD8}), "marker 0xD8 at byte 2 comes before any frame header"},
        {concat(start, {0xFF, 0x00}), "marker 0x00 at byte 2 comes before any frame header"},
        {concat(start, {0xFF, 0xFF, 0xE0, 0x00, 0x01}), "marker 0xE0 at byte 3 has a length of 1"},
        {jpeg({}, short_frame), "the frame header's length of 14 does not fit its 3 components"},
        {jpeg({}, segment(0xC0, {8, 0})), "the frame header's length of 4 does not fit its 0 components"},
        {jpeg({}, frame(0xC0, 0, 30, 3)), "the frame header gives 0 x 30 pixels of 3 components"},
        {jpeg({}, frame(0xC0, 40, 0, 3)), "the frame header gives 40 x 0 pixels of 3 components"},
        {jpeg({}, frame(0xC0, 40, 30, 0)), "the frame header gives 40 x 30 pixels of 0 components"},
    };
    for (const auto& [file, problem] : cases) {
        const companions::format_facts facts = read(file);
        EXPECT_EQ(facts.state, header_state::damaged) << problem;
        EXPECT_EQ(facts.problem, problem);
        // No width is given even where the problem text names one, as in 40 x 0.
        EXPECT_FALSE(facts.width) << problem;
    }
}

}  // namespace
