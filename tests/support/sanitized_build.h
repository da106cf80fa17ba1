#pragma once

#include "tests/support/target.h"

// Whether this build runs under AddressSanitizer, whose shadow memory counts
// in a process's address space and its resident memory: the tests that
// measure either skip there.
namespace testing_support {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitized_build = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool sanitized_build = true;
#else
inline constexpr bool sanitized_build = false;
#endif
#else
inline constexpr bool sanitized_build = false;
#endif

// Whether the programs under test do: those built beside the tests, or
// another build's that the target names.
inline bool programs_sanitized()
{
    return sanitized_build || target().sanitized;
}

}  // namespace testing_support
