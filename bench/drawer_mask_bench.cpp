// Alpha-mask drawing: glyph-sized masks with their span lists, in glyphs per second, and a
// 512 x 512 mask without spans, in megapixels per second.
#include "drawer/YBitmapMask.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YPixelOp.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// A ring 12 x 16 pixels, anti-aliased at its edges, like a glyph "o" of a 16-pixel font.
void MakeGlyph(YAlphaMask& mask)
{
    mask.Create(12, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 12; ++x) {
            // Distance from the centre (5.5, 9.5), scaled so that the outer edge of the ring lies
            // at 1. Rows 0 to 3 are beyond it and stay empty.
            double d = std::hypot((x - 5.5) / 5.5, (y - 9.5) / 6.0);
            // The first factor fades the outer edge and the second the hole. Coverage is full from
            // about d = 0.72 to 0.83, and zero up to 0.55 and from 1 on.
            double inside = std::min(std::max((1.0 - d) * 6.0, 0.0), 1.0) *
                            std::min(std::max((d - 0.55) * 6.0, 0.0), 1.0);
            mask.SetCoverage(x, y, uint8_t(inside * 255));
        }
    // This follows the last SetCoverage, so that the spans are made from the finished coverage.
    mask.BuildSpans();
}

template <YColorOp Op> void GlyphsWithSpans(benchmark::State& state)
{
    YAlphaMask glyph;
    MakeGlyph(glyph);
    YBitmap target(1920, 1080, false);
    target.Fill({200, 200, 200, 255});
    const YPixelOp<Op> op{{20, 20, 20, 255}};
    constexpr int kGlyphs = 160 * 60;
    for (auto _ : state) {
        for (int i = 0; i < kGlyphs; ++i) {
            // 160 glyphs of 12 pixels fill the 1920 columns, and 60 rows of 18 fill the 1080
            // lines. Glyph 161 lands at (12, 18), and no two overlap.
            int x = (i % 160) * 12, y = (i / 160) * 18;
            target.DrawAlphaMask(x, y, x + 11, y + 15, glyph, 0, 0, op);
        }
        benchmark::ClobberMemory();
    }
    state.counters["glyphs/s"] = benchmark::Counter(double(kGlyphs) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

template <YColorOp Op> void LargeMaskWithoutSpans(benchmark::State& state)
{
    YAlphaMask mask;
    mask.Create(512, 512);
    // The pattern repeats every 128 columns: 0 to 31 empty, 32 to 63 gradient, 64 to 95 full, 96
    // to 127 gradient. BuildSpans is not called here, unlike in MakeGlyph.
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            // Stripes of a gradient, full and empty coverage.
            mask.SetCoverage(x, y, uint8_t((x >> 5) & 1 ? (x + y) & 255 : (x >> 6) & 1 ? 255 : 0));
    YBitmap target(512, 512, false);
    target.Fill({200, 200, 200, 255});
    const YPixelOp<Op> op{{20, 20, 20, 255}};
    // The target is not refilled between iterations, so each pass draws over the result of the one
    // before.
    for (auto _ : state) {
        target.DrawAlphaMask(0, 0, 511, 511, mask, 0, 0, op);
        benchmark::ClobberMemory();
    }
    // All 262,144 mask pixels count, the empty ones included.
    state.counters["Mpixel/s"] = benchmark::Counter(
        512.0 * 512.0 * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_TEMPLATE(GlyphsWithSpans, YColorOp::Alphablend)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(GlyphsWithSpans, YColorOp::Copy)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(LargeMaskWithoutSpans, YColorOp::Alphablend)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(LargeMaskWithoutSpans, YColorOp::AddAndOverflow)->Unit(benchmark::kMillisecond);
