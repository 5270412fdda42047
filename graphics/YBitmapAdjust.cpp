// The whole-bitmap colour adjustments of YBitmap, which the style applies to its images.
#include "graphics/YBitmap.h"
#include "graphics/YColorOps.h"

#include <algorithm>
#include <cmath>

namespace {

uint8_t ClampToByte(int64_t value) noexcept
{
    return uint8_t(std::clamp<int64_t>(value, 0, 255));
}

} // namespace

// Recolours each colour towards newColor(colour) with the strength a: every channel becomes
// (N * a + P * (255 - a)) >> 8. Strength 0 leaves the colours as they are, where the formula
// alone would still take 1/256 off every channel.
template <class NewColor> void YBitmap::Recolour(uint8_t strength, NewColor newColor) noexcept
{
    if (strength == 0)
        return;
    uint32_t a = strength, keep = 255 - strength;
    ForEachColor([&](YColor& p) {
        YColor n = newColor(p);
        p.B = uint8_t((n.B * a + p.B * keep) >> 8);
        p.G = uint8_t((n.G * a + p.G * keep) >> 8);
        p.R = uint8_t((n.R * a + p.R * keep) >> 8);
    });
    ReleaseAlphaSysBitmap();
}

void YBitmap::ChangeContrast(int32_t contrast, int32_t brightness) noexcept
{
    if (m_paletted || !m_block)
        return;
    // Each channel value maps the same way: one table per call. 64-bit, so that no factor the
    // style passes can overflow before the clamp.
    uint8_t adjusted[256];
    for (int c = 0; c < 256; ++c)
        adjusted[c] = ClampToByte(int64_t(contrast) * (c - 127) / 255 + brightness + 127);
    YColor* pixels = GetPixels();
    for (int32_t y = m_clip.top; y <= m_clip.bottom; ++y) {
        YColor* row = pixels + size_t(y) * size_t(m_width);
        for (int32_t x = m_clip.left; x <= m_clip.right; ++x) {
            YColor& p = row[x];
            p.R = adjusted[p.R];
            p.G = adjusted[p.G];
            p.B = adjusted[p.B];
        }
    }
    ReleaseAlphaSysBitmap();
}

void YBitmap::ChangeSaturation(int32_t addend, float factor) noexcept
{
    ForEachColor([addend, factor](YColor& p) {
        uint8_t h, s, v;
        YColorToHSV(p, h, s, v);
        // The product in single precision, truncated; held in range before any conversion.
        double scaled = std::trunc(double(float(s) * factor));
        double sum = double(addend) + (scaled == scaled ? scaled : 0.0);
        YColorFromHSV(p, h, uint8_t(std::clamp(sum, 0.0, 255.0)), v);
    });
    ReleaseAlphaSysBitmap();
}

void YBitmap::Colorize(YColor color) noexcept
{
    uint8_t hue, saturation, value;
    YColorToHSV(color, hue, saturation, value);
    Recolour(color.A, [color, hue](YColor p) {
        uint8_t h, s, v;
        YColorToHSV(p, h, s, v);
        YColor n = color;
        YColorFromHSV(n, hue, s, v);
        return n;
    });
}

void YBitmap::ColorizeWithSaturation(YColor color) noexcept
{
    uint8_t hue, saturation, value;
    YColorToHSV(color, hue, saturation, value);
    Recolour(color.A, [color, hue, saturation](YColor p) {
        YColor n = color;
        YColorFromHSV(n, hue, saturation, std::max({p.B, p.G, p.R}));
        return n;
    });
}
