#pragma once

namespace pic {

// Whether this processor runs AVX2; the kernels' wide forms are used only then,
// so one build runs on any x86-64.
bool has_avx2();
// Whether it runs AVX-512 (its foundation and its 64-bit multiplies, with
// AVX2), for the few kernels whose 64-bit lanes multiply.
bool has_avx512();

}  // namespace pic
