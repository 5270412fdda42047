// Whole-bitmap colour adjustments and resizing on a full-HD bitmap, in megapixels per second.
#include "graphics/YBitmap.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A colourful opaque test image: hue across, brightness down.
const YBitmap& Original()
{
    static const YBitmap image = [] {
        YBitmap b(kWidth, kHeight, false);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                b.GetPixels()[y * kWidth + x] = {uint8_t(x * 255 / kWidth), uint8_t(y * 255 / kHeight),
                                                 uint8_t((x + y) & 255), 255};
        return b;
    }();
    return image;
}

// Runs adjust on a fresh copy of the image each iteration; restoring the copy is not timed.
template <class Adjust> void RunAdjustment(benchmark::State& state, Adjust adjust)
{
    YBitmap b(Original());
    size_t bytes = size_t(kWidth) * kHeight * sizeof(YColor);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(b.GetPixels(), Original().GetPixels(), bytes);
        state.ResumeTiming();
        adjust(b);
        benchmark::ClobberMemory();
    }
    state.counters["Mpixel/s"] = benchmark::Counter(double(kWidth) * kHeight * 1e-6 * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void ChangeSaturation(benchmark::State& state)
{
    RunAdjustment(state, [](YBitmap& b) { b.ChangeSaturation(20, 1.25f); });
}

void Colorize(benchmark::State& state)
{
    RunAdjustment(state, [](YBitmap& b) { b.Colorize({200, 80, 40, 160}); });
}

void ColorizeWithSaturation(benchmark::State& state)
{
    RunAdjustment(state, [](YBitmap& b) { b.ColorizeWithSaturation({200, 80, 40, 160}); });
}

void ChangeContrast(benchmark::State& state)
{
    RunAdjustment(state, [](YBitmap& b) { b.ChangeContrast(300, 10); });
}

// The bilinear stretched copy behind resizing, counted in target pixels.
void ResizeToHalf(benchmark::State& state)
{
    YBitmap target;
    for (auto _ : state) {
        target.ResizeFrom(Original(), {kWidth / 2, kHeight / 2});
        benchmark::ClobberMemory();
    }
    state.counters["Mpixel/s"] = benchmark::Counter(
        double(kWidth / 2) * (kHeight / 2) * 1e-6 * double(state.iterations()),
        benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(ChangeSaturation)->Unit(benchmark::kMillisecond);
BENCHMARK(Colorize)->Unit(benchmark::kMillisecond);
BENCHMARK(ColorizeWithSaturation)->Unit(benchmark::kMillisecond);
BENCHMARK(ChangeContrast)->Unit(benchmark::kMillisecond);
BENCHMARK(ResizeToHalf)->Unit(benchmark::kMillisecond);
