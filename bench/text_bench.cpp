// Text: the layout of a 2 KB paragraph in a 300-pixel box (Start and every line) in characters per
// second, with a fixed-advance font and with DejaVu Sans at 12 pixels (glyph cache warm), against
// the goal of 20 M characters per second ("xGoal"); AlignedTextOut in glyphs per second;
// GetWidthForHeight in calls per second; and an 800 x 600 page drawn by the drawer alone
// (background, 30 nine-part skins, 30 text lines) in milliseconds.
#include "drawer/YDrawerToYBitmap.h"
#include "drawer/YTextLayout.h"
#include "graphics/YFont.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

namespace {

constexpr double kGoalCharsPerSecond = 20e6;

// Installed by fonts-dejavu-core.
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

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

// DejaVu Sans at 12 pixels, every character of the texts already rendered; null when missing.
YFont* DejaVu(benchmark::State& state)
{
    static YFont font;
    static bool loaded = [] {
        try {
            YFontDescriptor descriptor;
            descriptor.path = kFontPath;
            font.LoadFile(descriptor);
            font.SetSize(-12, 0);
            for (YChar c = 32; c < 127; ++c)
                font.GetGlyph(c);
            return true;
        } catch (...) {
            return false;
        }
    }();
    if (!loaded)
        state.SkipWithError("DejaVuSans.ttf could not be loaded");
    return loaded ? &font : nullptr;
}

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
    if (YFont* font = DejaVu(state))
        Layout(state, *font);
}
BENCHMARK(BM_LayoutDejaVu12);

void BM_AlignedTextOutDejaVu12(benchmark::State& state)
{
    YFont* font = DejaVu(state);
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
    YFont* font = DejaVu(state);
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

// A 24 x 24 button skin: opaque edges, a translucent inside.
YBitmap Skin()
{
    YBitmap skin(24, 24, false);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            bool edge = x < 2 || y < 2 || x > 21 || y > 21;
            uint8_t shade = uint8_t(150 + 3 * y);
            skin.GetPixels()[y * 24 + x] = {shade, shade, uint8_t(shade - 20),
                                            uint8_t(edge ? 255 : 200)};
        }
    return skin;
}

// The repaint of a whole window before there are controls: what one page costs the drawer.
void BM_Page800x600(benchmark::State& state)
{
    YFont* font = DejaVu(state);
    if (!font)
        return;
    YBitmap page(800, 600, false);
    YBitmap skin = Skin();
    YDrawerToYBitmap drawer(&page);
    drawer.SetTextShadowAlpha(96);
    const YString labels[] = {"Next >", "< Back", "Cancel", "Install now", "Browse...",
                              "Components"};
    for (auto _ : state) {
        drawer.FillRectangle(0, 0, 799, 599, {60, 50, 40, 255}, YColorOp::Alphablend);
        for (int i = 0; i < 30; ++i) {
            int32_t l = 20 + (i % 5) * 156, t = 40 + (i / 5) * 90;
            drawer.DrawBitmapWithCorners({l, t, l + 139, t + 59}, &skin, {0, 0, 23, 23},
                                         {8, 8}, YBitmapFill::Stretch, YBitmapFill::HPattern,
                                         YBitmapFill::VPattern, 255, YColorOp::Alphablend);
            drawer.AlignedTextOut(font, l + 4, t + 4, l + 135, t + 55, labels[i % 6],
                                  YTextLayout::kCentered | YTextLayout::kVerticalCenter,
                                  {240, 240, 240, 255}, YColorOp::Alphablend);
        }
        benchmark::ClobberMemory();
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Page800x600)->Unit(benchmark::kMillisecond);

} // namespace
