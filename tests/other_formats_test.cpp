/*
 * Checks that a file of another format is told by its first bytes, and that each format checked
 * has the right names for messages. Signatures go through recognise, which turns text into bytes;
 * the names are read straight from names_of.
 */
#include "companions/formats/other_formats.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using companions::other_format;

std::optional<other_format> recognise(const std::string& start)
{
    // The conversion to unsigned bytes makes \x89 the value 137 whether or not char is signed.
    const std::vector<std::uint8_t> bytes(start.begin(), start.end());
    return companions::recognise_other_format(bytes);
}

TEST(other_formats, each_signature_is_told_from_its_first_bytes)
{
    // A literal given with a length keeps its NUL bytes; the others stop at the first one, so the
    // JPEG case is four bytes long. Netpbm needs white space after the digit, so P6 alone and P6x
    // are not recognised. The bytes 80 02 e0 01 read, low byte first, as a PIC header of 640 by
    // 480.
    const struct {
        std::string start;
        std::optional<other_format> expected;
    } cases[] = {
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), other_format::png},
        {"\xff\xd8\xff\xe0\0\x10JFIF", other_format::jpeg},
        {"GIF89a\x01\0", other_format::gif},
        {"GIF87a", other_format::gif},
        {"BM\x36\0\0\0", other_format::bmp},
        {std::string("II*\0\x08\0\0\0", 8), other_format::tiff},
        {std::string("MM\0*\0\0\0\x08", 8), other_format::tiff},
        {"P6\n640 480\n255\n", other_format::netpbm},
        {"P5 1 1 255 ", other_format::netpbm},
        {"P7\nWIDTH 1\n", other_format::netpbm},
        {"P1\n2 2\n", other_format::netpbm},
        {"P4 8 1 ", other_format::netpbm},
        {std::string("mhwanh\0\x04", 8), other_format::alchemy_raw},
        {std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), other_format::webp},
        // Near misses stay unrecognised: they are as likely a PIC header.
        {"\x89PNG\r\n\x1a", std::nullopt},
        {"\xff\xd8", std::nullopt},
        {"GIF90a", std::nullopt},
        {"P8\n", std::nullopt},
        {"P6x", std::nullopt},
        {"P6", std::nullopt},
        {"mhwan", std::nullopt},
        // A RIFF file of another kind (a WAVE sound), and one cut before its kind.
        {std::string("RIFF\x24\0\0\0WAVEfmt ", 16), std::nullopt},
        {std::string("RIFF\x24\0\0\0WEB", 11), std::nullopt},
        {std::string("\x80\x02\xe0\x01", 4), std::nullopt},
        {"", std::nullopt},
    };
    // PrintToString escapes the unprintable bytes in a failure's message.
    for (const auto& c : cases) EXPECT_EQ(recognise(c.start), c.expected) << testing::PrintToString(c.start);
}

TEST(other_formats, names_say_what_a_file_is_and_which_companion_takes_it)
{
    EXPECT_STREQ(companions::names_of(other_format::jpeg).described, "a JPEG file");
    EXPECT_STREQ(companions::names_of(other_format::jpeg).companion, "jpeg2pic");
    EXPECT_STREQ(companions::names_of(other_format::alchemy_raw).id, "alchemy-raw");
    EXPECT_STREQ(companions::names_of(other_format::alchemy_raw).described, "an Alchemy RAW file");
    // No companion takes a GIF, so the pointer is null and callers must test it before using it as
    // text.
    EXPECT_EQ(companions::names_of(other_format::gif).companion, nullptr);
    EXPECT_STREQ(companions::names_of(other_format::webp).described, "a WebP file");
}

}  // namespace
