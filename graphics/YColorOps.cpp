/*
 * Converts colours between channels and hue, saturation and value, and into text, a GDI number and
 * a contrasting black or white. The free functions do the work, the numeric ones in integer
 * arithmetic; the YColor members at the end only forward to them, so a changed formula reaches
 * both ways of calling. No state is kept between calls.
 */
#include "graphics/YColorOps.h"

#include "core/YFormatter.h"

#include <algorithm>

void YColorToHSV(YColor color, uint8_t& hue, uint8_t& saturation, uint8_t& value) noexcept
{
    int r = color.R, g = color.G, b = color.B;
    int max = std::max({r, g, b});
    int d = max - std::min({r, g, b});
    value = uint8_t(max);
    if (d == 0) {
        hue = 0;
        saturation = 0;
        return;
    }
    saturation = uint8_t(d * 255 / max);
    // Division truncates toward zero; the byte keeps the result modulo 256 (-21 is 235).
    int h;
    // The first channel equal to the maximum picks the third of the circle, so ties go to red,
    // then green. Orange 255, 128, 0 has d = 255 and gives 128 * 255 / 1530 = 21.
    if (r == max)
        h = (g - b) * 255 / (6 * d);
    else if (g == max)
        h = 85 + (b - r) * 255 / (6 * d);
    else
        h = 170 + (r - g) * 255 / (6 * d);
    hue = uint8_t(h);
}

void YColorFromHSV(YColor& color, uint8_t hue, uint8_t saturation, uint8_t value) noexcept
{
    int v = value, s = saturation;
    if (s == 0) {
        color.B = color.G = color.R = uint8_t(v);
        return;
    }
    int x = 6 * hue;
    // Hue 255 gives 1530 >> 8 = 5, so the default case is sector 5 alone. Hue 85 gives sector 1
    // with f = 254, hence q = 1 at full saturation and value: the red that pure green comes back
    // with.
    int sector = x >> 8;
    int f = x & 255;
    auto p = uint8_t(((255 - s) * (v + 1)) >> 8);
    auto q = uint8_t(((255 - (((s + 1) * f) >> 8)) * (v + 1)) >> 8);
    auto t = uint8_t(((255 - (((s + 1) * (255 - f)) >> 8)) * (v + 1)) >> 8);
    auto V = uint8_t(v);
    uint8_t r, g, b;
    switch (sector) {
    case 0: r = V, g = t, b = p; break;
    case 1: r = q, g = V, b = p; break;
    case 2: r = p, g = V, b = t; break;
    case 3: r = p, g = q, b = V; break;
    case 4: r = t, g = p, b = V; break;
    default: r = V, g = p, b = q; break;
    }
    color.R = r;
    color.G = g;
    color.B = b;
}

YColor YColorGetContrastColor(YColor color) noexcept
{
    // Weights in 1/65536 summing to 65535; half the scale and above is light.
    uint32_t luma = 19595u * color.R + 38469u * color.G + 7471u * color.B;
    // Grey 128 sums to 8388480, just below 0x800000, and gets white; grey 129 gets black.
    return luma >= 0x800000 ? YColor{0, 0, 0, 255} : YColor{255, 255, 255, 255};
}

YString YColorToText(YColor color)
{
    return YFormatter("{0x;02}{1x;02}{2x;02}{3x;02}")
        .Arg(color.R)
        .Arg(color.G)
        .Arg(color.B)
        .Arg(color.A)
        .GetText();
}

uint32_t YColorToGDI(YColor color) noexcept
{
    return uint32_t(color.R) | uint32_t(color.G) << 8 | uint32_t(color.B) << 16;
}

YColor YColor::GetContrastColor() const noexcept
{
    return YColorGetContrastColor(*this);
}

void YColor::ToHSV(uint8_t& hue, uint8_t& saturation, uint8_t& value) const noexcept
{
    YColorToHSV(*this, hue, saturation, value);
}

void YColor::FromHSV(uint8_t hue, uint8_t saturation, uint8_t value) noexcept
{
    YColorFromHSV(*this, hue, saturation, value);
}

YString YColor::ToText() const
{
    return YColorToText(*this);
}
