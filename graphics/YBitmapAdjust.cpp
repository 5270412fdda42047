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

// Calls change on every pixel of a 32-bit bitmap, or on its 256 entries for a paletted one.
template <class Change> void ForEveryColor(YBitmap& bitmap, Change change) noexcept
{
    if (bitmap.IsPaletted()) {
        std::for_each_n(bitmap.GetPalette(), 256, change);
        return;
    }
    if (YColor* pixels = bitmap.GetPixels())
        std::for_each_n(pixels, size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight()), change);
}

// Recolours each colour towards newColor(colour) with the strength a: every channel becomes
// (N * a + P * (255 - a)) >> 8. Strength 0 changes nothing.
template <class NewColor> void Recolour(YBitmap& bitmap, uint8_t strength, NewColor newColor)
{
    if (strength == 0)
        return;
    uint32_t a = strength, keep = 255 - strength;
    ForEveryColor(bitmap, [&](YColor& p) {
        YColor n = newColor(p);
        p.B = uint8_t((n.B * a + p.B * keep) >> 8);
        p.G = uint8_t((n.G * a + p.G * keep) >> 8);
        p.R = uint8_t((n.R * a + p.R * keep) >> 8);
    });
    bitmap.ReleaseAlphaSysBitmap();
}

} // namespace

void YBitmap::ChangeContrast(int32_t contrast, int32_t brightness) noexcept
{
    if (m_paletted || !m_block)
        return;
    // 64-bit, so that no factor the style passes can overflow before the clamp.
    auto adjust = [contrast, brightness](uint8_t c) {
        return ClampToByte(int64_t(contrast) * (c - 127) / 255 + brightness + 127);
    };
    YColor* pixels = GetPixels();
    for (int32_t y = m_clip.top; y <= m_clip.bottom; ++y) {
        YColor* row = pixels + size_t(y) * size_t(m_width);
        for (int32_t x = m_clip.left; x <= m_clip.right; ++x) {
            YColor& p = row[x];
            p.R = adjust(p.R);
            p.G = adjust(p.G);
            p.B = adjust(p.B);
        }
    }
    ReleaseAlphaSysBitmap();
}

void YBitmap::ChangeSaturation(int32_t addend, float factor) noexcept
{
    ForEveryColor(*this, [addend, factor](YColor& p) {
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
    Recolour(*this, color.A, [color, hue](YColor p) {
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
    Recolour(*this, color.A, [color, hue, saturation](YColor p) {
        YColor n = color;
        YColorFromHSV(n, hue, saturation, std::max({p.B, p.G, p.R}));
        return n;
    });
}
