// picinfo's JSON strings: what JSON must escape, UTF-8 kept, and bytes that
// are not UTF-8 replaced.
#include "companions/picinfo/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string json(const std::string& text)
{
    std::string out;
    companions::append_json_string(out, text);
    return out;
}

TEST(json_text, escapes_what_json_must_and_keeps_utf8)
{
    EXPECT_EQ(json("photo.pic"), "\"photo.pic\"");
    EXPECT_EQ(json("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(json("\n\t\r\x01\x1f\x7f"), "\"\\n\\t\\r\\u0001\\u001f\x7f\"");
    EXPECT_EQ(json(std::string("a\0b", 3)), "\"a\\u0000b\"");
    EXPECT_EQ(json("caf\xc3\xa9 \xf0\x9f\x98\x80"), "\"caf\xc3\xa9 \xf0\x9f\x98\x80\"");
}

// One U+FFFD for each maximal part of a broken sequence, as common decoders do.
TEST(json_text, bytes_that_are_not_utf8_become_replacement_characters)
{
    const std::string r = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a\xff"
         "b",
         "a" + r + "b"},
        {"\xe2\x82X", r + "X"},               // a sequence cut short
        {"\xe2\x82", r},                      // cut at the end
        {"\xe0\x80", r + r},                  // overlong
        {"\xc0\xaf", r + r},                  // overlong two-byte
        {"\xed\xa0\x80", r + r + r},          // a surrogate
        {"\xf4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
        {"\xf0\x90\x80", r},                  // four-byte cut short
        {"\x80\x80", r + r},                  // lone continuations
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(json(bytes), "\"" + text + "\"") << bytes;
}

}  // namespace
