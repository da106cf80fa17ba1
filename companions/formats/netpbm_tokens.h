#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>

#include "pic/c_text.h"

// The words of a netpbm header as every reader of one takes them: numbers in
// decimal, with any white space and "#" comments (to the end of the line)
// before each. `Stream` gives a byte at a time: int get(), EOF at the end.
namespace companions {

// Skips white space and comments; returns the first other byte (or EOF).
template <typename Stream>
int skip_netpbm_filler(Stream& stream)
{
    int c = stream.get();
    while (c == '#' || pic::is_c_space(c)) {
        if (c == '#') {
            while (c != '\n' && c != '\r' && c != EOF) c = stream.get();
        }
        c = stream.get();
    }
    return c;
}

// A decimal number after the filler, and the byte after it in `after`; false
// when none is there or it is absurdly large.
template <typename Stream>
bool read_netpbm_number(Stream& stream, std::uint32_t& value, int& after)
{
    int c = skip_netpbm_filler(stream);
    if (c < '0' || c > '9') return false;
    std::uint64_t number = 0;
    while (c >= '0' && c <= '9') {
        number = number * 10 + static_cast<unsigned>(c - '0');
        if (number > std::numeric_limits<std::uint32_t>::max()) return false;
        c = stream.get();
    }
    value = static_cast<std::uint32_t>(number);
    after = c;
    return true;
}

}  // namespace companions
