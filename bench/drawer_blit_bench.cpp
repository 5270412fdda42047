// Fills and blits of the drawer on a 1920 x 1080 bitmap, in megapixels per second and as a
// fraction of their baselines: std::fill_n for fills, memcpy for copies and blits.
#include "drawer/YBitmapBlit.h"
#include "drawer/YBitmapFill.h"
#include "drawer/YDrawerToYBitmap.h"
#include "graphics/YPixelOp.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kPixels = double(kWidth) * kHeight;

using Clock = std::chrono::steady_clock;

YBitmap MakeImage(int seed)
{
    YBitmap b(kWidth, kHeight, false);
    // The casts wrap modulo 256: with seed 7 the first component at x = 1919 is 254 + 7 = 261,
    // stored as 5. The last component stays between 128 and 255.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            b.GetPixels()[size_t(y) * kWidth + x] = {
                uint8_t(x * 255 / kWidth + seed), uint8_t(y * 255 / kHeight),
                uint8_t((x + y + seed) & 255), uint8_t(255 - ((x * seed) & 127))};
    return b;
}

const YBitmap& Source()
{
    static const YBitmap image = MakeImage(7);
    return image;
}

// Pixels per second of one pass, measured once per baseline.
template <class Pass> double RateOf(Pass pass)
{
    // MakeImage writes the whole target before the clock starts, so its cost is not part of the
    // rate.
    YBitmap target = MakeImage(1);
    constexpr int kRounds = 100;
    auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
        pass(target);
        // Each round writes the same pixels again. The clobber makes the compiler treat them as
        // read, so that it cannot drop the repeated writes.
        benchmark::ClobberMemory();
    }
    std::chrono::duration<double> elapsed = Clock::now() - start;
    // 100 rounds are 207,360,000 pixels; if they took 0.1 seconds, the rate would be about 2.07e9.
    return kPixels * kRounds / elapsed.count();
}

void FillN(YBitmap& target)
{
    std::fill_n(target.GetPixels(), size_t(kWidth) * kHeight, YColor{10, 20, 30, 255});
}

void Memcpy(YBitmap& target)
{
    std::memcpy(target.GetPixels(), Source().GetPixels(),
                size_t(kWidth) * kHeight * sizeof(YColor));
}

double FillRate()
{
    // The static runs the measurement at the first call only, so later benchmarks are compared
    // with the same figure. As an argument of Measure it is evaluated before Measure starts its
    // own clock.
    static const double rate = RateOf(FillN);
    return rate;
}

double MemcpyRate()
{
    static const double rate = RateOf(Memcpy);
    return rate;
}

// One pass over the whole target per iteration; counters: Mpixel/s and the ratio to the baseline.
template <class Pass> void Measure(benchmark::State& state, double baseline, Pass pass)
{
    YBitmap target = MakeImage(3);
    // The ratio needs the elapsed time inside this function, so a second clock runs beside the one
    // of the library.
    auto start = Clock::now();
    for (auto _ : state) {
        pass(target);
        benchmark::ClobberMemory();
    }
    std::chrono::duration<double> elapsed = Clock::now() - start;
    double pixels = kPixels * double(state.iterations());
    // kIsRate makes the library divide the total by its own measured time, so the value passed is
    // a count of megapixels. The ratio below is already a finished number: 0.5 means half the
    // speed of the baseline.
    state.counters["Mpixel/s"] = benchmark::Counter(pixels * 1e-6, benchmark::Counter::kIsRate);
    state.counters["xBaseline"] = pixels / elapsed.count() / baseline;
}

void BaselineFillN(benchmark::State& state) { Measure(state, FillRate(), FillN); }
void BaselineMemcpy(benchmark::State& state) { Measure(state, MemcpyRate(), Memcpy); }

void FillSolid(benchmark::State& state)
{
    Measure(state, FillRate(), [](YBitmap& target) {
        // The right and bottom edges are inclusive: 0 to 1919 covers all 1920 columns.
        target.FillSolid(0, 0, kWidth - 1, kHeight - 1, {10, 20, 30, 255});
    });
}

void CopyRect(benchmark::State& state)
{
    Measure(state, MemcpyRate(), [](YBitmap& target) {
        target.CopyRect(0, 0, kWidth - 1, kHeight - 1, Source(), 0, 0);
    });
}

// The drawer's BitBlt with Copy: the row copy behind the guard and the dispatch.
void DrawerBitBltCopy(benchmark::State& state)
{
    // The cast only fits the pointer that BitBlt takes. The image is a const object shared by the
    // benchmarks, so the call must do no more than read it.
    YBitmap& source = const_cast<YBitmap&>(Source());
    Measure(state, MemcpyRate(), [&](YBitmap& target) {
        YDrawerToYBitmap(&target).BitBlt(0, 0, kWidth - 1, kHeight - 1, &source, 0, 0, 255,
                                         YColorOp::Copy);
    });
}

template <YColorOp Op> void FillRectangle(benchmark::State& state)
{
    // The operator is built once outside the passes. The baseline is the fill, since this pass
    // reads no source image, while BitBlt below is held against memcpy.
    const YPixelOp<Op> op{{40, 120, 200, 230}};
    Measure(state, FillRate(), [&](YBitmap& target) {
        target.FillRectangle(0, 0, kWidth - 1, kHeight - 1, op);
    });
}

template <YColorOp Op> void BitBlt(benchmark::State& state)
{
    const YPixelOp<Op> op{{0, 0, 0, 200}};
    Measure(state, MemcpyRate(), [&](YBitmap& target) {
        target.BitBlt(0, 0, kWidth - 1, kHeight - 1, Source(), 0, 0, op);
    });
}

} // namespace

BENCHMARK(BaselineFillN)->Unit(benchmark::kMillisecond);
BENCHMARK(FillSolid)->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyRect)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawerBitBltCopy)->Unit(benchmark::kMillisecond);

// Each operation registers two benchmarks, one filling with a colour and one reading a source
// image; the list macro below supplies the operation names.
#define Y_BENCH_OPERATION(op)                                                                    \
    BENCHMARK_TEMPLATE(FillRectangle, YColorOp::op)->Unit(benchmark::kMillisecond);              \
    BENCHMARK_TEMPLATE(BitBlt, YColorOp::op)->Unit(benchmark::kMillisecond);

Y_FOR_EACH_COLOR_OP(Y_BENCH_OPERATION)
