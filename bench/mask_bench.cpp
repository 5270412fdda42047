// Alpha masks: span building, conversion from a bitmap's alpha, and window-shape regions.
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YGDIObject.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// A disc of full coverage with a soft edge, as a large glyph or a round window shape.
void MakeDisc(YAlphaMask& mask, int size)
{
    mask.Create(size, size);
    double r = size / 2.0 - 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double dx = x - size / 2.0;
            double dy = y - size / 2.0;
            double d = r - std::sqrt(dx * dx + dy * dy);
            mask.SetCoverage(x, y, d >= 1 ? 255 : d <= 0 ? 0 : uint8_t(d * 255));
        }
}

void BM_BuildSpans(benchmark::State& state)
{
    YAlphaMask mask;
    MakeDisc(mask, int(state.range(0)));
    for (auto _ : state) {
        mask.BuildSpans();
        benchmark::DoNotOptimize(mask.GetSpans());
    }
    state.counters["Mpixel/s"] = benchmark::Counter(
        double(state.range(0) * state.range(0)) * 1e-6 * double(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildSpans)->Arg(64)->Arg(1024);

void BM_ToAlphaMask(benchmark::State& state)
{
    YBitmap bitmap(1920, 1080, false);
    for (int i = 0; i < 1920 * 1080; ++i)
        bitmap.GetPixels()[i] = {0, 0, 0, uint8_t(i % 1920 < 960 ? 255 : 0)};
    YAlphaMask mask;
    for (auto _ : state) {
        bitmap.ToAlphaMask(mask);
        benchmark::DoNotOptimize(mask.GetSectors());
    }
    state.counters["Mpixel/s"] = benchmark::Counter(1920.0 * 1080 * 1e-6 * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ToAlphaMask);

void BM_CreateRegion(benchmark::State& state)
{
    YAlphaMask mask;
    MakeDisc(mask, int(state.range(0)));
    YWin32Region region;
    for (auto _ : state)
        mask.CreateRegion(region, 100);
}
BENCHMARK(BM_CreateRegion)->Arg(256)->Arg(1024);

// A window shape whose transparency alternates pixel by pixel (a style's "glass"): every row is
// side / 2 runs. Building its region should cost about as much as filling the mask once, the
// baseline below.
void MakeCheckerboard(YAlphaMask& mask, int side)
{
    mask.Create(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            mask.SetCoverage(x, y, (x + y) % 2 ? 255 : 0);
}

void BM_CheckerboardPlainFill(benchmark::State& state)
{
    const int side = int(state.range(0));
    YAlphaMask mask;
    for (auto _ : state) {
        MakeCheckerboard(mask, side);
        benchmark::DoNotOptimize(mask.GetSectors());
    }
    state.counters["Mpixel/s"] = benchmark::Counter(double(side) * side * 1e-6 *
                                                        double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CheckerboardPlainFill)->Arg(64)->Arg(512);

void BM_CreateRegionCheckerboard(benchmark::State& state)
{
    const int side = int(state.range(0));
    YAlphaMask mask;
    MakeCheckerboard(mask, side);
    YWin32Region region;
    for (auto _ : state)
        mask.CreateRegion(region, 100);
    state.counters["Mpixel/s"] = benchmark::Counter(double(side) * side * 1e-6 *
                                                        double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CreateRegionCheckerboard)->Arg(64)->Arg(512);

} // namespace
