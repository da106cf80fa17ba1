// How many of the resampling kernels' critical instructions one core runs a
// second, in independent chains as the kernels keep them, and its clock (a
// chain of dependent adds, one a cycle): the arithmetic floor in
// docs/performance.md divides the instructions a case needs by these rates.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cstdint>

namespace {

constexpr int chains = 12;
constexpr int rounds = 256;

template <__m256i (*step)(__m256i, __m256i)>
__attribute__((target("avx2"))) void instruction_rate(benchmark::State& state)
{
    __m256i values[chains];
    for (int c = 0; c < chains; ++c) values[c] = _mm256_set1_epi32(c + 1);
    const __m256i factor = _mm256_set1_epi32(3);
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            for (auto& value : values) value = step(value, factor);
        }
        for (auto& value : values) benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * rounds * chains);
}

__attribute__((target("avx2"))) __m256i multiply_add_words(__m256i a, __m256i b)
{
    return _mm256_madd_epi16(a, b);
}
__attribute__((target("avx2"))) __m256i multiply_unsigned_dwords(__m256i a, __m256i b)
{
    return _mm256_mul_epu32(a, b);
}
__attribute__((target("avx2"))) __m256i multiply_low_dwords(__m256i a, __m256i b)
{
    return _mm256_mullo_epi32(a, b);
}
// The vertical pass's two products a row, one after the other in each chain:
// an item is the pair, to show whether they share the multipliers.
__attribute__((target("avx2"))) __m256i multiply_both(__m256i a, __m256i b)
{
    return _mm256_mullo_epi32(_mm256_mul_epu32(a, b), b);
}
__attribute__((target("avx2"))) __m256i shuffle_bytes(__m256i a, __m256i b)
{
    return _mm256_shuffle_epi8(a, b);
}

void dependent_adds(benchmark::State& state)
{
    for (auto _ : state) {
        std::uint64_t x = 0;
        for (int r = 0; r < rounds; ++r) {
            __asm__ volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                             "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0"
                             : "+r"(x));
        }
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations() * rounds * 8);
}

}  // namespace

BENCHMARK(instruction_rate<multiply_add_words>)->Name("rate_vpmaddwd");
BENCHMARK(instruction_rate<multiply_unsigned_dwords>)->Name("rate_vpmuludq");
BENCHMARK(instruction_rate<multiply_low_dwords>)->Name("rate_vpmulld");
BENCHMARK(instruction_rate<multiply_both>)->Name("rate_vpmuludq_then_vpmulld");
BENCHMARK(instruction_rate<shuffle_bytes>)->Name("rate_vpshufb");
BENCHMARK(dependent_adds)->Name("rate_clock_dependent_adds");
