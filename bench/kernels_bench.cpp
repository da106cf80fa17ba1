// Each kernel over a full-width row or chunk, beside memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "convert/plane_join.h"
#include "convert/plane_split.h"
#include "maskcomp/composite_kernel.h"
#include "wmerge/blend_kernel.h"

namespace {

constexpr std::size_t row_pixels = 2048;
constexpr std::size_t row_bytes = row_pixels * 3;
constexpr std::size_t chunk_pixels = 18000;

std::vector<std::uint8_t> random_bytes(std::size_t count, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(count);
    for (auto& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

void memcpy_row(benchmark::State& state)
{
    const auto source = random_bytes(row_bytes, 1);
    std::vector<std::uint8_t> target(row_bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), row_bytes);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * row_bytes));
}

void blend_row(benchmark::State& state)
{
    const auto row1 = random_bytes(row_bytes, 1);
    const auto row2 = random_bytes(row_bytes, 2);
    std::vector<std::uint8_t> out(row_bytes);
    const auto plan = wmerge::make_blend_plan(static_cast<std::uint16_t>(state.range(0)),
                                              static_cast<std::uint16_t>(state.range(1)));
    for (auto _ : state) {
        wmerge::blend_row(plan, row1, row2, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * row_bytes));
}

void composite_row(benchmark::State& state)
{
    const auto picture = random_bytes(row_bytes, 1);
    const auto background = random_bytes(row_bytes, 2);
    auto mask = random_bytes(row_pixels, 3);
    if (state.range(0) == 0) std::fill(mask.begin(), mask.end(), 0);
    std::vector<std::uint8_t> out(row_bytes);
    for (auto _ : state) {
        maskcomp::composite_row(picture, background, mask, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * row_bytes));
}

void memcpy_chunk(benchmark::State& state)
{
    const auto source = random_bytes(chunk_pixels * 3, 1);
    std::vector<std::uint8_t> target(chunk_pixels * 3);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), target.size());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * target.size()));
}

void split_planes(benchmark::State& state)
{
    const auto rgb = random_bytes(chunk_pixels * 3, 1);
    std::vector<std::uint8_t> red(chunk_pixels), green(chunk_pixels), blue(chunk_pixels);
    for (auto _ : state) {
        convert::split_planes(rgb, red, green, blue);
        benchmark::DoNotOptimize(blue.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rgb.size()));
}

void dispatched_join(std::span<const std::uint8_t> red, std::span<const std::uint8_t> green,
                     std::span<const std::uint8_t> blue, std::span<std::uint8_t> rgb)
{
    convert::join_planes(red, green, blue, rgb);
}

// The dispatched join and, beside it, the plain loop it replaces where AVX2 runs.
template <auto join>
void join_planes(benchmark::State& state)
{
    const auto red = random_bytes(chunk_pixels, 1);
    const auto green = random_bytes(chunk_pixels, 2);
    const auto blue = random_bytes(chunk_pixels, 3);
    std::vector<std::uint8_t> rgb(chunk_pixels * 3);
    for (auto _ : state) {
        join(red, green, blue, rgb);
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rgb.size()));
}

}  // namespace

BENCHMARK(memcpy_row);
BENCHMARK(blend_row)->Args({3, 1})->Args({1, 1})->Args({128, 128})->Args({7, 9})->Args({100, 55});
BENCHMARK(composite_row)->Arg(1)->Arg(0);
BENCHMARK(memcpy_chunk);
BENCHMARK(split_planes);
BENCHMARK(join_planes<dispatched_join>)->Name("join_planes");
BENCHMARK(join_planes<convert::join_planes_portable>)->Name("join_planes_portable");
