#include "pic/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace pic {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// The three queries AVX2 needs and no more: under a hypervisor each one traps,
// and the compiler's full feature scan measured a few per cent of a small
// picture's run.
bool detect_avx2()
{
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid(1, eax, ebx, ecx, edx);
    if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return false;
    // The system must save the vector registers' upper halves (XCR0 bits 1 and 2).
    unsigned xcr0_low = 0;
    unsigned xcr0_high = 0;
    __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
    if ((xcr0_low & 0x6) != 0x6) return false;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    return (ebx & bit_AVX2) != 0;
}
#endif

}  // namespace

bool has_avx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool supported = detect_avx2();
    return supported;
#else
    return false;
#endif
}

}  // namespace pic
