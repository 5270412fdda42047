#pragma once
// Test helpers for bitmaps: readable colours and rectangles in failure messages, and bitmaps
// filled from a function of the pixel position.
#include "core/YColor.h"
#include "core/YRect.h"
#include "graphics/YBitmap.h"
#include "graphics/YSysBitmap.h"

#include <array>
#include <cstring>
#include <ostream>
#include <vector>

inline void PrintTo(const YColor& c, std::ostream* out)
{
    *out << "{B " << int(c.B) << ", G " << int(c.G) << ", R " << int(c.R) << ", A " << int(c.A)
         << '}';
}

inline void PrintTo(const YRect& r, std::ostream* out)
{
    *out << '{' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << '}';
}

inline YColor Grey(int value, int alpha = 255)
{
    return {uint8_t(value), uint8_t(value), uint8_t(value), uint8_t(alpha)};
}

// R, G, B order, as colours are usually written; alpha opaque unless given.
inline YColor RGB(int r, int g, int b, int a = 255)
{
    return {uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
}

// A plain 32-bit bitmap whose pixel (x, y) is color(x, y).
template <class ColorAt> YBitmap MakeBitmap(int width, int height, ColorAt color, bool direct = false)
{
    YBitmap bitmap(width, height, direct);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.GetPixels()[y * width + x] = color(x, y);
    return bitmap;
}

// What the device layer reports of a system bitmap (its depth and row length).
inline YGdiBitmapData SysBitmapData(const YSysBitmap& sys)
{
    YGdiBitmapData data{};
    YGdi::GetObject(sys.GetHandle(), data);
    return data;
}

// The colour table of an 8-bit system bitmap, read back through the device layer.
inline std::array<YColor, 256> SysBitmapPalette(const YSysBitmap& sys)
{
    std::array<YColor, 256> palette{};
    YGdiBitmapInfo info;
    info.width = sys.GetWidth();
    info.height = -sys.GetHeight();
    info.bitCount = 8;
    std::vector<uint8_t> rows(size_t((sys.GetWidth() + 3) / 4 * 4) * size_t(sys.GetHeight()));
    YGdiHandle screen = YGdi::GetDC(YGdiWindow::Screen);
    if (YGdi::GetDIBits(screen, sys.GetHandle(), 0, uint32_t(sys.GetHeight()), rows.data(), info,
                        YGdi::kDibRgbColors) > 0)
        std::memcpy(palette.data(), info.colors, sizeof info.colors);
    YGdi::ReleaseDC(YGdiWindow::Screen, screen);
    return palette;
}
