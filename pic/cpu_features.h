#pragma once

namespace pic {

// Whether this processor runs AVX2; the kernels' wide forms are used only then,
// so one build runs on any x86-64.
bool has_avx2();

}  // namespace pic
