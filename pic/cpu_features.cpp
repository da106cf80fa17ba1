#include "pic/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace pic {

namespace {

#if defined(__x86_64__) || defined(__i386__)
struct wide_units {
    bool avx2 = false;
    bool avx512 = false;
};

// The three queries both sets need and no more: under a hypervisor each one
// traps, and the compiler's full feature scan measured a few per cent of a
// small picture's run.
wide_units detect_wide_units()
{
    wide_units units;
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid_max(0, nullptr) < 7) return units;
    __cpuid(1, eax, ebx, ecx, edx);
    if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return units;
    // The system must save the vector registers' upper halves (XCR0 bits 1
    // and 2), and for AVX-512 the mask registers, the upper halves of the
    // first sixteen 512-bit registers and the sixteen more (bits 5 to 7).
    unsigned xcr0_low = 0;
    unsigned xcr0_high = 0;
    __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
    if ((xcr0_low & 0x6) != 0x6) return units;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    units.avx2 = (ebx & bit_AVX2) != 0;
    units.avx512 = units.avx2 && (xcr0_low & 0xE0) == 0xE0 && (ebx & bit_AVX512F) != 0 && (ebx & bit_AVX512DQ) != 0;
    return units;
}

const wide_units& units()
{
    static const wide_units detected = detect_wide_units();
    return detected;
}
#endif

}  // namespace

bool has_avx2()
{
#if defined(__x86_64__) || defined(__i386__)
    return units().avx2;
#else
    return false;
#endif
}

bool has_avx512()
{
#if defined(__x86_64__) || defined(__i386__)
    return units().avx512;
#else
    return false;
#endif
}

}  // namespace pic
