#pragma once
// What the drawer alone costs for an 800 x 600 page (background, 30 nine-part skins, 30 text
// lines in DejaVu Sans 12 px): BM_Page800x600, registered in every benchmark that includes this,
// so repaints through the window system can be read next to it. The skin is shared.
#include "bench/YBenchFont.h"
#include "drawer/YDrawerToYBitmap.h"
#include "drawer/YTextLayout.h"
#include "graphics/YBitmap.h"

#include <benchmark/benchmark.h>

// A 24 x 24 button skin: opaque edges, a translucent inside.
inline YBitmap YBenchButtonSkin()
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
inline void BM_Page800x600(benchmark::State& state)
{
    YFont* font = YBenchDejaVu12(state);
    if (!font)
        return;
    YBitmap page(800, 600, false);
    YBitmap skin = YBenchButtonSkin();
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
