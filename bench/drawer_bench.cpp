// The pixel operators of the sixteen colour operations, applied over a whole bitmap pixel by
// pixel as the raster routines do: colour form (one colour at a coverage) and source form (one
// source pixel each), in megapixels per second and as a fraction of a memcpy of the same bytes.
#include "graphics/YBitmap.h"
#include "graphics/YPixelOp.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kPixels = double(kWidth) * kHeight;

using Clock = std::chrono::steady_clock;

YBitmap MakeImage(int seed)
{
    YBitmap b(kWidth, kHeight, false);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            b.GetPixels()[y * kWidth + x] = {uint8_t(x * 255 / kWidth + seed),
                                             uint8_t(y * 255 / kHeight), uint8_t((x + y + seed) & 255),
                                             uint8_t(255 - ((x * seed) & 127))};
    return b;
}

const YBitmap& Source()
{
    static const YBitmap image = MakeImage(7);
    return image;
}

// Pixels per second of a memcpy from the source into another bitmap, measured once.
double MemcpyRate()
{
    static const double rate = [] {
        YBitmap target = MakeImage(1);
        size_t bytes = size_t(kWidth) * kHeight * sizeof(YColor);
        constexpr int kRounds = 200;
        auto start = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            std::memcpy(target.GetPixels(), Source().GetPixels(), bytes);
            benchmark::ClobberMemory();
        }
        std::chrono::duration<double> elapsed = Clock::now() - start;
        return kPixels * kRounds / elapsed.count();
    }();
    return rate;
}

// Runs one pass over the target per iteration; counters: Mpixel/s and the ratio to memcpy.
template <class Pass> void Measure(benchmark::State& state, Pass pass)
{
    YBitmap target = MakeImage(3);
    double memcpyRate = MemcpyRate();
    auto start = Clock::now();
    for (auto _ : state) {
        pass(target);
        benchmark::ClobberMemory();
    }
    std::chrono::duration<double> elapsed = Clock::now() - start;
    double pixels = kPixels * double(state.iterations());
    state.counters["Mpixel/s"] = benchmark::Counter(pixels * 1e-6, benchmark::Counter::kIsRate);
    state.counters["xMemcpy"] = pixels / elapsed.count() / memcpyRate;
}

void Memcpy(benchmark::State& state)
{
    size_t bytes = size_t(kWidth) * kHeight * sizeof(YColor);
    Measure(state, [&](YBitmap& target) {
        std::memcpy(target.GetPixels(), Source().GetPixels(), bytes);
    });
}

template <YColorOp Op> void ColourForm(benchmark::State& state)
{
    const YPixelOp<Op> op{{40, 120, 200, 230}};
    Measure(state, [&](YBitmap& target) {
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                op.Apply(target, x, y, uint8_t(200));
    });
}

template <YColorOp Op> void SourceForm(benchmark::State& state)
{
    const YPixelOp<Op> op{{0, 0, 0, 200}};
    const YColor* source = Source().GetPixels();
    Measure(state, [&](YBitmap& target) {
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                op.Apply(target, x, y, source[size_t(y) * kWidth + size_t(x)]);
    });
}

} // namespace

BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);

#define Y_BENCH_OPERATION(op)                                                                    \
    BENCHMARK_TEMPLATE(ColourForm, YColorOp::op)->Unit(benchmark::kMillisecond);                 \
    BENCHMARK_TEMPLATE(SourceForm, YColorOp::op)->Unit(benchmark::kMillisecond);

Y_FOR_EACH_COLOR_OP(Y_BENCH_OPERATION)
