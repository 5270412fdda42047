#pragma once
// The raster routines of YBitmap that read a source bitmap: the pixel readers, the one bilinear
// sampler and the stretched copy. Include this header where YBitmap::StretchBlt is instantiated.
#include "graphics/YBitmap.h"

#include <cstddef>
#include <cstdint>

// Pixel readers: the colour at (x, y) of a source inside its bounds. Routines pick the reader
// once per call, so a paletted source is read through its palette without a test per pixel.
struct YDirectPixels {
    const YColor* pixels;
    int32_t width;
    YColor operator()(int32_t x, int32_t y) const noexcept
    {
        return pixels[size_t(y) * size_t(width) + size_t(x)];
    }
};

struct YPalettedPixels {
    const YColor* palette;
    const uint8_t* indices;
    int32_t width;
    YColor operator()(int32_t x, int32_t y) const noexcept
    {
        return palette[indices[size_t(y) * size_t(width) + size_t(x)]];
    }
};

// (b * t + a * (255 - t)) >> 8 for each of the four bytes: the weights add up to 255 and the
// divisor is 256, so the result loses a little without rounding (255 becomes 254).
inline YColor YInterpolateBytes(YColor a, YColor b, uint32_t t) noexcept
{
    uint32_t s = 255 - t;
    return {uint8_t((b.B * t + a.B * s) >> 8), uint8_t((b.G * t + a.G * s) >> 8),
            uint8_t((b.R * t + a.R * s) >> 8), uint8_t((b.A * t + a.A * s) >> 8)};
}

// The cell of a sample position: truncated, then limited to 0 ... max(count - 2, 0), so that the
// cell and the next one are inside. The position is first held inside 0 ... count - 1 so that no
// conversion leaves the integer range; positions callers pass are unchanged by it.
inline int32_t YSampleCell(float& position, int32_t count) noexcept
{
    if (!(position > 0.0f))
        position = 0.0f;
    else if (position > float(count - 1))
        position = float(count - 1);
    int32_t cell = int32_t(position);
    int32_t last = count > 1 ? count - 2 : 0;
    return cell > last ? last : cell;
}

// The bilinear sample of a width x height source (both at least 1) at (x, y).
template <class Pixels>
YColor YSampleBilinear(const Pixels& at, int32_t width, int32_t height, float x,
                       float y) noexcept
{
    int32_t ix = YSampleCell(x, width);
    int32_t iy = YSampleCell(y, height);
    float fx = x - float(ix);
    float fy = y - float(iy);
    uint32_t tx = uint32_t(int32_t(fx * 255.0f)) & 255;
    uint32_t ty = uint32_t(int32_t(fy * 255.0f)) & 255;
    YColor upper = width > 1 ? YInterpolateBytes(at(ix, iy), at(ix + 1, iy), tx) : at(ix, iy);
    YColor lower = height > 1
                       ? (width > 1 ? YInterpolateBytes(at(ix, iy + 1), at(ix + 1, iy + 1), tx)
                                    : at(ix, iy + 1))
                       : at(ix, iy);
    // The vertical step always runs, also for a one-row source.
    return YInterpolateBytes(upper, lower, ty);
}

// One stretched axis after clipping: the destination's first and last pixel, the source position
// sampled at the first and the step per pixel.
struct YStretchAxis {
    int32_t first, last;
    float start, step;
};

// Clips one axis of a stretched copy: source positions s1 ... s2 of a source count pixels long
// land on the destination's first ... last, which is clipped to clipFirst ... clipLast. False
// when nothing is drawn: a reversed range, an empty source, or nothing left inside the clip and
// the source. The stretched copies of both kinds share it.
bool YClipStretchAxis(int32_t clipFirst, int32_t clipLast, int32_t count, int32_t first,
                      int32_t last, float s1, float s2, YStretchAxis& axis) noexcept;

// What is left of a stretched copy after clipping: the destination corners and the source
// position and step of its first column and row.
struct YStretchArea {
    int32_t x1, y1, x2, y2;
    float sx1, sy1, dx, dy;
};

// Clips a stretched copy of source positions (sx1, sy1)-(sx2, sy2) of a sourceWidth x
// sourceHeight source onto the destination (x1, y1)-(x2, y2) against clip. False when nothing is
// drawn: a reversed rectangle, an empty source, or nothing left inside the clip and the source.
bool YClipStretch(const YRect& clip, int32_t sourceWidth, int32_t sourceHeight, int32_t x1,
                  int32_t y1, int32_t x2, int32_t y2, float sx1, float sy1, float sx2, float sy2,
                  YStretchArea& area) noexcept;

// The rows of a clipped stretched copy. Sample positions are computed in double precision and
// rounded to single precision.
template <class Op, class Pixels>
void YStretchRows(YBitmap& target, const YStretchArea& area, const Pixels& at,
                  int32_t sourceWidth, int32_t sourceHeight, Op op) noexcept
{
    for (int32_t y = area.y1, j = 0; y <= area.y2; ++y, ++j) {
        float sy = float(double(area.sy1) + double(j) * double(area.dy));
        for (int32_t x = area.x1, i = 0; x <= area.x2; ++x, ++i) {
            float sx = float(double(area.sx1) + double(i) * double(area.dx));
            op.Apply(target, x, y, YSampleBilinear(at, sourceWidth, sourceHeight, sx, sy));
        }
    }
}

template <class Op>
void YBitmap::StretchBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YBitmap& source,
                         float sx1, float sy1, float sx2, float sy2, Op op) noexcept
{
    // The routines draw 32-bit pixels only.
    if (m_paletted)
        return;
    YStretchArea area;
    if (!YClipStretch(m_clip, source.m_width, source.m_height, x1, y1, x2, y2, sx1, sy1, sx2,
                      sy2, area))
        return;
    if (source.m_paletted)
        YStretchRows(*this, area,
                     YPalettedPixels{source.GetPalette(), source.GetIndices(), source.m_width},
                     source.m_width, source.m_height, op);
    else
        YStretchRows(*this, area, YDirectPixels{source.GetPixels(), source.m_width},
                     source.m_width, source.m_height, op);
}
