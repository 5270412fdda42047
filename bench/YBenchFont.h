#pragma once
// The font the drawing benchmarks share.
#include "graphics/YFont.h"

#include <benchmark/benchmark.h>

// DejaVu Sans at 12 pixels, every ASCII character already rendered; null (the benchmark skipped
// with an error) when the font is missing. Installed by fonts-dejavu-core.
inline YFont* YBenchDejaVu12(benchmark::State& state)
{
    static YFont font;
    static bool loaded = [] {
        try {
            YFontDescriptor descriptor;
            descriptor.path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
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
