#pragma once
// Test helpers for bitmaps: readable colours and rectangles in failure messages, and bitmaps
// filled from a function of the pixel position.
#include "core/YColor.h"
#include "core/YRect.h"
#include "graphics/YBitmap.h"

#include <ostream>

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
