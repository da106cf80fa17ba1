/*
 * Checks how one form of a kernel is picked from those built in, by what the processor can run.
 * Small functions that return 1, 2 and 3 take the place of real kernels, so the number returned
 * tells which form was picked. The expected values are worked out from has_avx2() and
 * has_avx512(), so the tests hold on processors with or without them. The last test turns to the
 * real kernels and checks that their wide forms were built in.
 */
#include "pic/kernel_forms.h"

#include <gtest/gtest.h>

#include "companions/picscale/resample_kernel.h"
#include "convert/plane_join.h"
#include "convert/plane_split.h"
#include "maskcomp/composite_kernel.h"
#include "wmerge/blend_kernel.h"

namespace {

using form = int (*)();

int portable_form()
{
    return 1;
}

int avx2_form()
{
    return 2;
}

int avx512_form()
{
    return 3;
}

TEST(kernel_forms, a_build_without_a_wide_form_runs_the_portable_one)
{
    // The empty AVX2 place must be passed over even on a processor that has AVX2, since calling it
    // would be a call through a null pointer.
    const pic::kernel_forms<form> forms{portable_form, nullptr};
    EXPECT_EQ(pic::chosen_form(forms), &portable_form);
    const auto runnable = pic::runnable_forms(forms);
    ASSERT_EQ(runnable.size(), 1u);
    EXPECT_STREQ(runnable[0].first, "portable");
}

TEST(kernel_forms, the_avx2_form_is_chosen_exactly_where_the_processor_runs_it)
{
    const pic::kernel_forms<form> forms{portable_form, avx2_form};
    EXPECT_EQ(pic::chosen_form(forms)(), pic::has_avx2() ? 2 : 1);
    const auto runnable = pic::runnable_forms(forms);
    ASSERT_EQ(runnable.size(), pic::has_avx2() ? 2u : 1u);
    EXPECT_EQ(runnable[0].second, &portable_form);
}

TEST(kernel_forms, the_avx512_form_goes_before_the_avx2_one_exactly_where_the_processor_runs_it)
{
    const pic::kernel_forms<form> forms{portable_form, avx2_form, avx512_form};
    EXPECT_EQ(pic::chosen_form(forms)(), pic::has_avx512() ? 3 : pic::has_avx2() ? 2 : 1);
    const auto runnable = pic::runnable_forms(forms);
    // Three forms with AVX-512, two with AVX2 alone, otherwise one; the widest comes last.
    ASSERT_EQ(runnable.size(), 1u + (pic::has_avx2() ? 1u : 0u) + (pic::has_avx512() ? 1u : 0u));
    EXPECT_STREQ(runnable.back().first, pic::has_avx512() ? "avx512" : pic::has_avx2() ? "avx2" : "portable");
    // A processor with AVX-512 runs AVX2 too, so that every form is tested.
    if (pic::has_avx512()) {
        EXPECT_TRUE(pic::has_avx2());
    }
}

// A build for x86-64 that lost its AVX2 forms would pass every other test, only
// slower.
TEST(kernel_forms, every_kernel_holds_an_avx2_form_exactly_in_x86_64_builds)
{
#if defined(__x86_64__) || defined(_M_X64)
    constexpr bool x86_64 = true;
#else
    constexpr bool x86_64 = false;
#endif
    // Comparing with x86_64 fails both ways: when a form is missing in an x86-64 build, and when
    // one turns up in another build.
    EXPECT_EQ(wmerge::blend_row.forms.avx2 != nullptr, x86_64);
    EXPECT_EQ(maskcomp::composite_row.forms.avx2 != nullptr, x86_64);
    EXPECT_EQ(convert::split_planes.forms.avx2 != nullptr, x86_64);
    EXPECT_EQ(convert::join_planes.forms.avx2 != nullptr, x86_64);
    EXPECT_EQ(companions::vertical_bytes.forms.avx512 != nullptr, x86_64);
    EXPECT_EQ(companions::vertical_add.forms.avx512 != nullptr, x86_64);
    EXPECT_EQ(companions::round_to_bytes.forms.avx512 != nullptr, x86_64);
}

}  // namespace
