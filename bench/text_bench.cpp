// Text: the layout of a 2 KB paragraph in a 300-pixel box (Start and every line) in characters per
// second, with a fixed-advance font and with DejaVu Sans at 12 pixels (glyph cache warm), against
// the goal of 20 M characters per second ("xGoal"); AlignedTextOut in glyphs per second;
// GetWidthForHeight in calls per second; and the 800 x 600 page drawn by the drawer alone
// (bench/YBenchPage.h) in milliseconds.
#include "bench/YBenchPage.h"
#include "drawer/YDrawerToYBitmap.h"
#include "drawer/YTextLayout.h"
#include "graphics/YFont.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

namespace {

constexpr double kGoalCharsPerSecond = 20e6;

// Every character 7 pixels wide, no pixels: the layout's own cost with the cheapest glyphs.
class FixedFont : public YFont {
public:
    FixedFont()
    {
        SetMetrics(11, 3, 14);
        m_glyph.advanceX = 7;
    }
    YGlyph* GetGlyph(YChar) override { return &m_glyph; }

private:
    YGlyph m_glyph;
};

// 2 KB of prose, a line feed after every sixth sentence.
YString Paragraph()
{
    const std::string sentence =
        "The installer unpacks every file of the product, records what it did and shows its "
        "progress in a window drawn by its own software drawer. ";
    std::string text;
    for (int i = 1; text.size() < 2048; ++i)
        text += i % 6 ? sentence : sentence + "\n";
    text.resize(2048);
    return YString::FromBytes(text.c_str(), int(text.size()));
}

void Layout(benchmark::State& state, YFont& font)
{
    YString text = Paragraph();
    YTextSource source{text, &font, 0};
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        YTextLayout layout;
        layout.Start(0, 0, 299, 1 << 30, &source, 0);
        int lines = layout.lineLength > 0;
        while (layout.NextLine())
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    double chars = double(text.GetLength()) * double(state.iterations());
    state.counters["chars/s"] = benchmark::Counter(chars, benchmark::Counter::kIsRate);
    state.counters["xGoal"] = chars / elapsed.count() / kGoalCharsPerSecond;
}

void BM_LayoutFixedFont(benchmark::State& state)
{
    FixedFont font;
    Layout(state, font);
}
BENCHMARK(BM_LayoutFixedFont);

void BM_LayoutDejaVu12(benchmark::State& state)
{
    if (YFont* font = YBenchDejaVu12(state))
        Layout(state, *font);
}
BENCHMARK(BM_LayoutDejaVu12);

void BM_AlignedTextOutDejaVu12(benchmark::State& state)
{
    YFont* font = YBenchDejaVu12(state);
    if (!font)
        return;
    YString text = Paragraph();
    int visible = 0;
    for (int i = 0; i < text.GetLength(); ++i)
        visible += text[i] > 32;
    YBitmap target(300, 1000, false);
    target.Fill({255, 255, 255, 255});
    YDrawerToYBitmap drawer(&target);
    for (auto _ : state) {
        drawer.AlignedTextOut(font, 0, 0, 299, 999, text, 0, {30, 30, 30, 255},
                              YColorOp::Alphablend);
        benchmark::ClobberMemory();
    }
    state.counters["glyphs/s"] = benchmark::Counter(double(visible) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AlignedTextOutDejaVu12)->Unit(benchmark::kMicrosecond);

// The width a 150-character label needs for three lines.
void BM_GetWidthForHeightDejaVu12(benchmark::State& state)
{
    YFont* font = YBenchDejaVu12(state);
    if (!font)
        return;
    YTextSource source{"Choose the folder the product is installed into. The setup needs about "
                       "120 MB there and creates the folder when it is missing.",
                       font, 0};
    int32_t height = 3 * font->GetLineHeight();
    for (auto _ : state)
        benchmark::DoNotOptimize(YTextMeasure::GetWidthForHeight(source, height, 0));
    state.counters["calls/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetWidthForHeightDejaVu12);

} // namespace
