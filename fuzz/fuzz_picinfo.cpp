// picinfo over arbitrary bytes, as a file's content and as its name. A run
// ends with 0 exactly when the size fits a picture its header describes; the
// JSON text of any name, and of what another format's header says, is
// well-formed UTF-8 with no raw control character, and its line one line; a
// header read from a file and from memory says the same; the input never
// changes.
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "companions/picinfo/byte_source.h"
#include "companions/picinfo/facts_text.h"
#include "companions/picinfo/file_source.h"
#include "companions/picinfo/pic_survey.h"
#include "companions/picinfo/picinfo.h"
#include "companions/picinfo/read_facts.h"
#include "fuzz/fuzz_support.h"

namespace {

using fuzz_support::bytes;

bool fits_a_picture(const bytes& content)
{
    if (!fuzz_support::header_of(content)) return false;
    const std::size_t pixels = fuzz_support::pixels_of(content);
    return content.size() == pic::pic_header_bytes + pixels ||
           content.size() == pic::pic_header_bytes + 3 * pixels;
}

// Strictly UTF-8 (no overlong forms, surrogates or code points past U+10FFFF),
// with every control character escaped.
bool is_clean_utf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<std::uint8_t>(text[at]);
        if (lead < 0x20) return false;
        std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
        if (length == 0 || at + length > text.size()) return false;
        std::uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<std::uint8_t>(text[at + i]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        at += length;
    }
    return true;
}

}  // namespace

void fuzz_support::fuzz_one(std::span<const std::uint8_t> data)
{
    const std::size_t size = data.size();
    const bytes input(data.begin(), data.end());
    const std::string in = scratch("in.pic");
    const bool json = size > 0 && data.back() % 2 == 1;
    const int status = run_main(
        companions::run_picinfo,
        json ? std::vector<std::string>{"picinfo", "--json", in} : std::vector<std::string>{"picinfo", in},
        {{"in.pic", input}});
    require(status == (fits_a_picture(input) ? 0 : 1), "exit status 0 exactly for a complete picture");

    const std::string_view name(reinterpret_cast<const char*>(data.data()), size);
    companions::survey result = companions::survey_file(input, size);
    if (result.status == companions::survey_status::other_format) {
        companions::memory_source source(input);
        result.facts = companions::read_format_facts(*result.format, source);
    }
    const std::string object = companions::survey_json(name, result);
    require(is_clean_utf8(object), "JSON text is clean UTF-8");
    require(object.front() == '{' && object.back() == '}', "one JSON object");
    const std::string line = companions::survey_line("in.pic", result);
    require(line.find('\n') == std::string::npos, "one line");
    if (result.facts) {
        // Sought past as a stored file, and read through as a pipe.
        for (const bool stored : {true, false}) {
            std::FILE* stream = std::fopen(in.c_str(), "rb");
            std::array<std::uint8_t, companions::signature_bytes> first{};
            const std::size_t got = std::fread(first.data(), 1, first.size(), stream);
            companions::file_source source(stream, std::span(first).first(got),
                                           stored ? std::optional<std::uint64_t>(size) : std::nullopt);
            const companions::format_facts from_file = companions::read_format_facts(*result.format, source);
            std::fclose(stream);
            require(companions::facts_json_members(&from_file) ==
                            companions::facts_json_members(&*result.facts) &&
                        companions::facts_line(from_file) == companions::facts_line(*result.facts),
                    "a file's header says what its bytes in memory say");
            require(source.consumed() <= size, "no more bytes than the file holds");
        }
    }
}
