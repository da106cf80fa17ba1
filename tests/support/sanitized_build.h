#pragma once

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

}  // namespace testing_support
