/*
 * Reads a netpbm header number by number or, for P7, keyword by keyword, and interprets no pixel
 * data. The magic picks the reader; both take numbers through read_number and turn its outcome
 * into a cut or damaged message. The size is stored only after all fields were read, so a refusal
 * on the way carries the magic but no width or height. Only a bad maxval is refused with the size
 * kept.
 */
#include "companions/picinfo/netpbm_facts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "companions/formats/netpbm_tokens.h"
#include "pic/c_text.h"

namespace companions {

namespace {

constexpr std::uint32_t largest_maxval = 65535;
// Longer than every PAM keyword: a longer word is none of them.
constexpr std::size_t longest_keyword = 16;

enum class read_end { number, cut_before, cut_after, damaged };

format_facts refused(format_facts facts, header_state state, std::string problem)
{
    facts.state = state;
    facts.problem = std::move(problem);
    return facts;
}

// The next number of the header and the byte after it, which must be white
// space (or a comment's start, given back for the next number's filler). The
// end of the file before the number or right after it is a cut.
read_end read_number(byte_reader& reader, std::uint32_t& value)
{
    if (skip_netpbm_filler(reader) == EOF) return read_end::cut_before;
    reader.unget();
    int after = 0;
    if (!read_netpbm_number(reader, value, after)) return read_end::damaged;
    if (after == EOF) return read_end::cut_after;
    if (after == '#') reader.unget();
    // A number that runs into other text, such as 640x, is damaged.
    return pic::is_c_space(after) || after == '#' ? read_end::number : read_end::damaged;
}

format_facts maxval_checked(format_facts facts, std::uint32_t maxval)
{
    if (maxval == 0 || maxval > largest_maxval) {
        // The value was already stored in the facts, so it is taken out again; only the message
        // still names it.
        facts.maxval.reset();
        return refused(facts, header_state::damaged, "maxval " + std::to_string(maxval) + ", not 1 to 65535");
    }
    return facts;
}

format_facts read_classic(byte_reader& reader, format_facts facts, int kind)
{
    // P1 and P4 have no maxval, so two numbers end their header.
    const bool bitmap = kind == '1' || kind == '4';
    const std::array<const char*, 3> names{"width", "height", "maxval"};
    std::array<std::uint32_t, 3> values{};
    for (std::size_t i = 0; i < (bitmap ? 2u : 3u); ++i) {
        const read_end end = read_number(reader, values[i]);
        if (end == read_end::cut_before)
            return refused(facts, header_state::cut, std::string("the file ends before its ") + names[i]);
        if (end == read_end::cut_after)
            return refused(facts, header_state::cut,
                           std::string("the file ends right after its ") + names[i]);
        if (end == read_end::damaged)
            return refused(facts, header_state::damaged,
                           std::string("no number where its ") + names[i] + " is");
    }
    facts.width = values[0];
    facts.height = values[1];
    facts.channels = kind == '3' || kind == '6' ? 3 : 1;
    if (bitmap) return facts;
    facts.maxval = values[2];
    return maxval_checked(facts, values[2]);
}

// PAM: a keyword a line, its value after it, comments between.
format_facts read_pam(byte_reader& reader, format_facts facts)
{
    std::optional<std::uint32_t> width, height, depth, maxval;
    bool alpha = false;
    for (;;) {
        int c = skip_netpbm_filler(reader);
        std::string keyword;
        // Up to 17 characters are gathered, one more than longest_keyword, so that an overlong
        // word can be told from one of exactly 16 and a file without white space cannot grow the
        // string without end.
        while (c != EOF && !pic::is_c_space(c) && keyword.size() <= longest_keyword) {
            keyword += static_cast<char>(c);
            c = reader.get();
        }
        // The byte that ended the word has been taken, so ENDHDR with nothing at all after it
        // still counts as cut.
        if (c == EOF) return refused(facts, header_state::cut, "the file ends before ENDHDR");
        if (keyword == "ENDHDR") break;
        if (keyword == "TUPLTYPE") {
            std::string type;
            // c is still the white space after the keyword: if that is the line's end, the type is
            // empty. Space around the type is dropped, and a single type ending in _ALPHA, such as
            // RGB_ALPHA, sets alpha for good.
            while (c != '\n' && c != EOF) {
                if (!pic::is_c_space(c) || !type.empty()) type += static_cast<char>(c);
                c = reader.get();
            }
            while (!type.empty() && pic::is_c_space(type.back())) type.pop_back();
            alpha = alpha || std::string_view(type).ends_with("_ALPHA");
            continue;
        }
        std::optional<std::uint32_t>* field = keyword == "WIDTH"    ? &width
                                              : keyword == "HEIGHT" ? &height
                                              : keyword == "DEPTH"  ? &depth
                                              : keyword == "MAXVAL" ? &maxval
                                                                    : nullptr;
        if (field == nullptr) {
            return refused(facts, header_state::damaged,
                           "a header line of " +
                               std::string(keyword.size() > longest_keyword ? "a long word" : keyword));
        }
        std::uint32_t value = 0;
        const read_end end = read_number(reader, value);
        if (end == read_end::cut_before || end == read_end::cut_after)
            return refused(facts, header_state::cut, "the file ends before ENDHDR");
        if (end == read_end::damaged)
            return refused(facts, header_state::damaged, "no number after " + keyword);
        *field = value;
    }
    // The lines may come in any order, so a missing one shows only after ENDHDR; the first absent
    // in this order is named. TUPLTYPE may be absent, and alpha is then false.
    for (const auto& [field, name] : {std::pair{&width, "WIDTH"}, std::pair{&height, "HEIGHT"},
                                      std::pair{&depth, "DEPTH"}, std::pair{&maxval, "MAXVAL"}}) {
        if (!*field) return refused(facts, header_state::damaged, std::string("no ") + name + " line");
    }
    facts.width = width;
    facts.height = height;
    // A depth above the largest int is held there: 3000000000 becomes 2147483647 rather than a
    // negative count.
    facts.channels = static_cast<int>(std::min<std::uint32_t>(*depth, 0x7FFFFFFF));
    facts.maxval = maxval;
    facts.alpha = alpha;
    return maxval_checked(facts, *maxval);
}

}  // namespace

format_facts read_netpbm_facts(byte_source& source)
{
    format_facts facts{other_format::netpbm};
    byte_reader reader(source);
    // The P is dropped and the digit taken unchecked, so the source must already be known to begin
    // with P1 to P7.
    reader.get();
    const int kind = reader.get();
    facts.magic = std::string("P") + static_cast<char>(kind);
    return kind == '7' ? read_pam(reader, facts) : read_classic(reader, facts, kind);
}

}  // namespace companions
