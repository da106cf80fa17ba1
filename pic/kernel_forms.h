#pragma once

#include <atomic>
#include <utility>
#include <vector>

#include "pic/cpu_features.h"

namespace pic {

// The forms of one kernel: the portable one that every build holds, and the
// AVX2 one that only x86-64 builds hold (null in the others); a few kernels
// also hold an AVX-512 one there. Every kernel picks between them here
// (chosen_form, through pic::kernel), so a new instruction set is taught in
// one place.
template <typename Form>
struct kernel_forms {
    Form portable;
    Form avx2;
    Form avx512 = nullptr;
};

// The fastest form that this build holds and this processor runs.
template <typename Form>
Form chosen_form(const kernel_forms<Form>& forms)
{
    if (forms.avx512 != nullptr && has_avx512()) return forms.avx512;
    return forms.avx2 != nullptr && has_avx2() ? forms.avx2 : forms.portable;
}

// Every form that this build holds and this processor runs, by name, so that
// tests check each of them.
template <typename Form>
std::vector<std::pair<const char*, Form>> runnable_forms(const kernel_forms<Form>& forms)
{
    std::vector<std::pair<const char*, Form>> runnable{{"portable", forms.portable}};
    if (forms.avx2 != nullptr && has_avx2()) runnable.emplace_back("avx2", forms.avx2);
    if (forms.avx512 != nullptr && has_avx512()) runnable.emplace_back("avx512", forms.avx512);
    return runnable;
}

// A kernel, declared once with its name and its forms; calling it runs the
// chosen form, picked on the first call:
//   const pic::kernel<blend_form> blend_row{blend_row_portable, PICTOOLS_AVX2_FORM(blend_row_avx2)};
template <typename Form>
class kernel {
   public:
    constexpr kernel(Form portable, Form avx2, Form avx512 = nullptr) : forms{portable, avx2, avx512} {}

    template <typename... Arguments>
    decltype(auto) operator()(Arguments&&... arguments) const
    {
        return chosen()(std::forward<Arguments>(arguments)...);
    }

    // The form that a call runs.
    Form chosen() const
    {
        Form form = chosen_.load(std::memory_order_relaxed);
        if (form == nullptr) {
            form = chosen_form(forms);
            chosen_.store(form, std::memory_order_relaxed);
        }
        return form;
    }

    const kernel_forms<Form> forms;

   private:
    mutable std::atomic<Form> chosen_{nullptr};
};

}  // namespace pic

// A kernel's AVX2 or AVX-512 form where the build holds one (x86-64), null
// elsewhere, so that its name need not exist on other processors.
#ifdef PICTOOLS_AVX2_FORMS
#define PICTOOLS_AVX2_FORM(form) (form)
#define PICTOOLS_AVX512_FORM(form) (form)
#else
#define PICTOOLS_AVX2_FORM(form) nullptr
#define PICTOOLS_AVX512_FORM(form) nullptr
#endif
