// Stretched copies of a 256 x 256 image onto 1024 x 1024, in destination megapixels per second
// and as a fraction of a memcpy of the destination; and nine-part skins drawn per second.
#include "drawer/YDrawerToYBitmap.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>

namespace {

constexpr int kSource = 256;
constexpr int kTarget = 1024;
constexpr double kPixels = double(kTarget) * kTarget;

using Clock = std::chrono::steady_clock;

YBitmap MakeImage(int size, int seed)
{
    YBitmap b(size, size, false);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            b.GetPixels()[size_t(y) * size + x] = {uint8_t(x + seed), uint8_t(y * 3),
                                                   uint8_t((x ^ y) + seed),
                                                   uint8_t(128 + (x & 127))};
    return b;
}

YBitmap& Source()
{
    static YBitmap image = MakeImage(kSource, 7);
    return image;
}

// Pixels per second of a memcpy over the whole destination.
double MemcpyRate()
{
    static const double rate = [] {
        YBitmap from = MakeImage(kTarget, 1), to = MakeImage(kTarget, 2);
        constexpr int kRounds = 50;
        auto start = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            std::memcpy(to.GetPixels(), from.GetPixels(), size_t(kPixels) * sizeof(YColor));
            benchmark::ClobberMemory();
        }
        std::chrono::duration<double> elapsed = Clock::now() - start;
        return kPixels * kRounds / elapsed.count();
    }();
    return rate;
}

// One pass over the whole destination per iteration; counters: Mpixel/s and the ratio to memcpy.
template <class Pass> void Measure(benchmark::State& state, Pass pass)
{
    YBitmap target = MakeImage(kTarget, 3);
    YDrawerToYBitmap drawer(&target);
    auto start = Clock::now();
    for (auto _ : state) {
        pass(drawer);
        benchmark::ClobberMemory();
    }
    std::chrono::duration<double> elapsed = Clock::now() - start;
    double pixels = kPixels * double(state.iterations());
    state.counters["Mpixel/s"] = benchmark::Counter(pixels * 1e-6, benchmark::Counter::kIsRate);
    state.counters["xMemcpy"] = pixels / elapsed.count() / MemcpyRate();
}

template <YColorOp Op> void StretchBlt(benchmark::State& state)
{
    Measure(state, [](YDrawer& d) {
        d.StretchBlt(0, 0, kTarget - 1, kTarget - 1, &Source(), 0, 0, kSource - 1, kSource - 1,
                     200, Op);
    });
}

// A band of 16 rows (columns) stretched across (down) and repeated.
template <YColorOp Op> void StretchBltH(benchmark::State& state)
{
    Measure(state, [](YDrawer& d) {
        d.StretchBltH(0, 0, kTarget - 1, kTarget - 1, &Source(), 0, 100, kSource - 1, 115, 200,
                      Op);
    });
}

template <YColorOp Op> void StretchBltV(benchmark::State& state)
{
    Measure(state, [](YDrawer& d) {
        d.StretchBltV(0, 0, kTarget - 1, kTarget - 1, &Source(), 100, 0, 115, kSource - 1, 200,
                      Op);
    });
}

// A 64 x 64 skin with corners of 8 into a 300 x 40 control, Alphablend: calls per second.
void DrawBitmapWithCorners(benchmark::State& state)
{
    YBitmap skin = MakeImage(64, 5);
    YBitmap target = MakeImage(300, 9);
    YDrawerToYBitmap drawer(&target);
    for (auto _ : state) {
        drawer.DrawBitmapWithCorners({0, 0, 299, 39}, &skin, {0, 0, 63, 63}, {8, 8},
                                     YBitmapFill::Stretch, YBitmapFill::HPattern,
                                     YBitmapFill::VPattern, 255, YColorOp::Alphablend);
        benchmark::ClobberMemory();
    }
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_TEMPLATE(StretchBlt, YColorOp::Copy)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(StretchBlt, YColorOp::Alphablend)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(StretchBltH, YColorOp::Alphablend)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(StretchBltV, YColorOp::Alphablend)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawBitmapWithCorners)->Unit(benchmark::kMicrosecond);
