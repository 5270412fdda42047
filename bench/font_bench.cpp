// Glyphs through YFont: rendered by FreeType (cold cache) against served from the glyph cache
// (warm), in glyphs per second, and text measured with a warm cache in characters per second.
#include "graphics/YFont.h"

#include <benchmark/benchmark.h>

namespace {

// Installed by fonts-dejavu-core.
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr YChar kFirst = 32;
constexpr YChar kLast = 126;

bool LoadFont(YFont& font, benchmark::State& state)
{
    YFontDescriptor descriptor;
    descriptor.path = kFontPath;
    try {
        font.LoadFile(descriptor);
        font.SetSize(-double(state.range(0)), 0);
    } catch (...) {
        state.SkipWithError("DejaVuSans.ttf could not be loaded");
        return false;
    }
    return true;
}

void SetGlyphRate(benchmark::State& state)
{
    state.counters["glyphs/s"] = benchmark::Counter(
        double(kLast - kFirst + 1) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Every printable ASCII character rendered anew: the cache is emptied each round.
void BM_GlyphsCold(benchmark::State& state)
{
    YFont font;
    if (!LoadFont(font, state))
        return;
    for (auto _ : state) {
        font.ClearGlyphCache();
        for (YChar c = kFirst; c <= kLast; ++c)
            benchmark::DoNotOptimize(font.GetGlyph(c));
    }
    SetGlyphRate(state);
}
BENCHMARK(BM_GlyphsCold)->Arg(12)->Arg(32);

void BM_GlyphsWarm(benchmark::State& state)
{
    YFont font;
    if (!LoadFont(font, state))
        return;
    for (YChar c = kFirst; c <= kLast; ++c)
        font.GetGlyph(c);
    for (auto _ : state)
        for (YChar c = kFirst; c <= kLast; ++c)
            benchmark::DoNotOptimize(font.GetGlyph(c));
    SetGlyphRate(state);
}
BENCHMARK(BM_GlyphsWarm)->Arg(12)->Arg(32);

void BM_TextWidthWarm(benchmark::State& state)
{
    YFont font;
    if (!LoadFont(font, state))
        return;
    YString text = "The quick brown fox jumps over the lazy dog, 0123456789 times. ";
    for (int i = 0; i < 4; ++i)
        text = text + text;
    font.GetTextWidth(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(font.GetTextWidth(text));
    state.counters["chars/s"] = benchmark::Counter(
        double(text.GetLength()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextWidthWarm)->Arg(12);

} // namespace
