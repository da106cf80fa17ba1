// The AVX-512 vertical pass's product, as instruction_rate_avx2.cpp counts the
// AVX2 ones: 64-bit multiplies of eight lanes in independent chains, a second.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include "pic/cpu_features.h"

namespace {

constexpr int chains = 12;
constexpr int rounds = 256;

__attribute__((target("avx512f,avx512dq"))) void multiply_quadwords(benchmark::State& state)
{
    if (!pic::has_avx512()) {
        state.SkipWithError("this processor does not run AVX-512");
        return;
    }
    __m512i values[chains];
    for (int c = 0; c < chains; ++c) values[c] = _mm512_set1_epi64(c + 1);
    const __m512i factor = _mm512_set1_epi64(3);
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            for (auto& value : values) value = _mm512_mullo_epi64(value, factor);
        }
        for (auto& value : values) benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * rounds * chains);
}

}  // namespace

BENCHMARK(multiply_quadwords)->Name("rate_vpmullq_zmm");
