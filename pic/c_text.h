#pragma once

namespace pic {

// White space as the C locale has it, whatever locale the run has: the text
// the programs read (weights, netpbm headers) is the same everywhere.
constexpr bool is_c_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace pic
