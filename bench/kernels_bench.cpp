// Each kernel over a full-width row or chunk, beside memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "companions/jpeg/orient_rows.h"
#include "companions/piccrop/window_row.h"
#include "companions/picscale/resample_kernel.h"
#include "convert/plane_join.h"
#include "convert/plane_split.h"
#include "maskcomp/composite_kernel.h"
#include "wmerge/blend_kernel.h"

namespace {

// 2048 pixels is the widest row the combining programs accept, so a row here is 6144 bytes, and a
// chunk of 18000 pixels is 54000 bytes.
constexpr std::size_t row_pixels = 2048;
constexpr std::size_t row_bytes = row_pixels * 3;
constexpr std::size_t chunk_pixels = 18000;

// A linear congruential generator: equal seeds give equal bytes, so runs measure the same data,
// and different seeds keep a kernel's inputs distinct. Seed 1 steps to 1015568748, whose top byte
// makes the first value 60.
std::vector<std::uint8_t> random_bytes(std::size_t count, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(count);
    for (auto& byte : bytes) {
        // Unsigned wraparound supplies the modulus of 2^32. The top byte is kept because the low
        // bits of such a generator repeat after very short periods.
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

// The yardstick for the row kernels: it moves the same 6144 bytes that each of them writes.
void memcpy_row(benchmark::State& state)
{
    const auto source = random_bytes(row_bytes, 1);
    std::vector<std::uint8_t> target(row_bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), row_bytes);
        // Makes the copied bytes count as used; without it the compiler could drop the copy, since
        // nothing else reads the target.
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * row_bytes));
}

void blend_row(benchmark::State& state)
{
    const auto row1 = random_bytes(row_bytes, 1);
    const auto row2 = random_bytes(row_bytes, 2);
    std::vector<std::uint8_t> out(row_bytes);
    // The two benchmark arguments go into the plan before timing starts, so the loop measures only
    // the blending of rows.
    const auto plan = wmerge::make_blend_plan(static_cast<std::uint16_t>(state.range(0)),
                                              static_cast<std::uint16_t>(state.range(1)));
    for (auto _ : state) {
        wmerge::blend_row(plan, row1, row2, out);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the bytes written, not the two rows read, so the rate compares directly with
    // memcpy_row.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * row_bytes));
}

void composite_row(benchmark::State& state)
{
    const auto picture = random_bytes(row_bytes, 1);
    const auto background = random_bytes(row_bytes, 2);
    // The mask holds one byte a pixel, a third of the length of the colour rows.
    auto mask = random_bytes(row_pixels, 3);
    // Arg 0 clears the mask to zeros throughout; any other argument keeps the random one, whose
    // values vary from pixel to pixel.
    if (state.range(0) == 0) std::fill(mask.begin(), mask.end(), 0);
    std::vector<std::uint8_t> out(row_bytes);
    for (auto _ : state) {
        maskcomp::composite_row(picture, background, mask, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * row_bytes));
}

// A window row of the row's width: Arg 0 wholly on the picture row (a copy),
// 1 a quarter off its left end, 2 all fill.
void window_row(benchmark::State& state)
{
    const auto source = random_bytes(row_bytes, 1);
    const std::vector<std::uint8_t> fill{10, 200, 30};
    std::vector<std::uint8_t> out(row_bytes);
    // Arg 1 starts the window at pixel -512. The cast comes before the minus sign because
    // row_pixels is unsigned.
    const std::int64_t left = state.range(0) == 1 ? -static_cast<std::int64_t>(row_pixels / 4) : 0;
    // The span only views source, which outlives the loop; for Arg 2 it is empty, leaving no
    // picture pixels to copy.
    const std::span<const std::uint8_t> row = state.range(0) == 2 ? std::span<const std::uint8_t>{} : source;
    for (auto _ : state) {
        companions::window_pixels(row, left, fill, out);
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

// A picture's bytes, far larger than the caches: reading and writing the
// pictures goes at this speed at best.
void memcpy_picture(benchmark::State& state)
{
    const std::size_t bytes = std::size_t{48} << 20;
    // Filling both buffers with values touches their 48 MiB each before the loop, so first-use
    // page faults stay out of the timing.
    const std::vector<std::uint8_t> source(bytes, 7);
    std::vector<std::uint8_t> target(bytes, 1);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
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

// Gives join_planes below a plain function to take as its template argument; it only passes its
// spans on.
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
BENCHMARK(window_row)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(memcpy_chunk);

// lanczos3 across one 2048-pixel colour row by each form the machine runs:
// range(0) 1 shrinks by 4, 0 enlarges by 4, 2 shrinks to 2000 pixels (as
// 4096 to 4000, a group of taps a pixel).
void resample_row(benchmark::State& state, companions::horizontal_sums_form form)
{
    // For range(0) of 0, 1 and 2 the widths go 512 to 2048, 2048 to 512, and 2048 to 2000.
    const std::uint32_t from = state.range(0) == 0 ? row_pixels / 4 : row_pixels;
    const std::uint32_t to = state.range(0) == 0 ? row_pixels : state.range(0) == 1 ? row_pixels / 4 : 2000;
    // The weights depend only on the two widths, so they are made once, outside the timed loop.
    const auto axis = companions::split_weights(
        companions::make_axis_weights(companions::filter_kind::lanczos3, from, to), from);
    const auto row = random_bytes(std::size_t{from} * 3, 1);
    std::vector<std::int64_t> sums(std::size_t{to} * 3);
    for (auto _ : state) {
        form(axis, 0, 3, row, sums);
        benchmark::DoNotOptimize(sums.data());
    }
    // Counts source bytes: 6144 when shrinking but 1536 when enlarging, so rates of the two
    // directions are not per output pixel.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * row.size()));
}

// The vertical step of an enlargement: six rows of sums into one row of bytes.
void resample_column(benchmark::State& state, companions::vertical_bytes_form form)
{
    std::vector<std::vector<std::int64_t>> rows(6,
                                                std::vector<std::int64_t>(row_bytes, std::int64_t{90} << 24));
    std::vector<const std::int64_t*> pointers;
    // These pointers reach into the vectors in rows, which must not be resized or destroyed while
    // the loop runs.
    for (const auto& row : rows) pointers.push_back(row.data());
    // The six weights add up to 16777216, which is 2^24, negative ones included. With each sum at
    // 90 * 2^24, the weighted total is 90 * 2^48, which needs 64-bit arithmetic but stays well
    // inside it.
    const std::vector<std::int32_t> weights{-300000, 2000000, 12000000, 4000000, -1000000, 77216};
    std::vector<std::uint8_t> out(row_bytes);
    for (auto _ : state) {
        form(pointers, weights, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * row_bytes));
}

// Registers one benchmark for each form that runnable_forms returns, with the form's name in its
// own, so the set depends on the machine and the BENCHMARK macro cannot list it.
void register_resample_benchmarks()
{
    for (const auto& [name, form] : pic::runnable_forms(companions::horizontal_sums.forms))
        benchmark::RegisterBenchmark(("resample_row_" + std::string(name)).c_str(), resample_row, form)
            ->Arg(1)
            ->Arg(0)
            ->Arg(2);
    for (const auto& [name, form] : pic::runnable_forms(companions::vertical_bytes.forms))
        benchmark::RegisterBenchmark(("resample_column_" + std::string(name)).c_str(), resample_column, form);
}
// The comma expression runs the registration while this variable is initialised, before main looks
// for benchmarks to run. Its value is not used.
const bool resample_registered = (register_resample_benchmarks(), true);
BENCHMARK(memcpy_picture);
BENCHMARK(split_planes);
// Name replaces the template spelling in the report, so the two joins appear as a readable pair.
BENCHMARK(join_planes<dispatched_join>)->Name("join_planes");
BENCHMARK(join_planes<convert::join_planes_portable>)->Name("join_planes_portable");

// jpeg2pic --auto-orient's quarter turn of a 6000 x 4000 photograph, each
// decoded band, in the cache as the decoder leaves it, placed in the whole
// picture as shown.
void orient_6(benchmark::State& state)
{
    const companions::picture_size stored{6000, 4000};
    // Must be above zero, or the row loop below would never advance.
    const std::uint32_t band_rows = companions::orient_band_rows(stored);
    // One band of random pixels stands for every band of the picture, which keeps the source in
    // the cache.
    const auto band = random_bytes(std::size_t{stored.width} * band_rows * 3, 1);
    // A quarter turn swaps the sides but not the pixel count, so the stored sides give the right
    // size: 72000000 bytes.
    std::vector<std::uint8_t> shown(std::size_t{stored.width} * stored.height * 3);
    for (auto _ : state) {
        for (std::uint32_t row = 0; row < stored.height; row += band_rows) {
            // The last band may be shorter: with bands of 64 rows, say, the one at row 3968 would
            // have only 32 left.
            companions::orient_rows(band, stored, 6, row, std::min(band_rows, stored.height - row), shown);
        }
        benchmark::DoNotOptimize(shown.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * shown.size()));
}
BENCHMARK(orient_6)->Unit(benchmark::kMillisecond);
