#pragma once
// The one-to-one copies of YBitmap: a source bitmap blended pixel for pixel through an operator.
// Include this header where YBitmap::BitBlt is instantiated.
#include "graphics/YBitmap.h"
#include "graphics/YBitmapRaster.h"

#include <cstdint>
#include <type_traits>

// The rows of a clipped one-to-one copy: destination (x, y) of area takes the source pixel
// (from.x + x - area.left, from.y + y - area.top); rows top to bottom, pixels left to right.
template <class Op, class Pixels>
void YBlitRows(YBitmap& target, const YRect& area, const Pixels& at, YPoint from, Op op) noexcept
{
    if constexpr (std::is_same_v<Pixels, YDirectPixels> &&
                  requires(YColor* pixels, const YColor* source) {
                      op.ApplyRun(pixels, source, int32_t{});
                  }) {
        // Whole rows at once, unless the source is the target itself: a row may then read
        // pixels that the same row has just changed.
        if (at.pixels != target.GetPixels()) {
            const size_t stride = size_t(target.GetWidth());
            YColor* row = target.GetPixels() + size_t(area.top) * stride + size_t(area.left);
            const YColor* source =
                at.pixels + size_t(at.width) * size_t(from.y) + size_t(from.x);
            for (int32_t y = area.top; y <= area.bottom; ++y, row += stride, source += at.width)
                op.ApplyRun(row, source, area.right - area.left + 1);
            return;
        }
    }
    if constexpr (requires(YColor& pixel) { op.ApplyTo(pixel, YColor{}); }) {
        const size_t stride = size_t(target.GetWidth());
        YColor* row = target.GetPixels() + size_t(area.top) * stride;
        for (int32_t y = area.top, sy = from.y; y <= area.bottom; ++y, ++sy, row += stride)
            for (int32_t x = area.left, sx = from.x; x <= area.right; ++x, ++sx)
                op.ApplyTo(row[x], at(sx, sy));
    } else {
        for (int32_t y = area.top, sy = from.y; y <= area.bottom; ++y, ++sy)
            for (int32_t x = area.left, sx = from.x; x <= area.right; ++x, ++sx)
                op.Apply(target, x, y, at(sx, sy));
    }
}

template <class Op>
void YBitmap::BitBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YBitmap& source,
                     int32_t sx, int32_t sy, Op op)
{
    if (m_paletted)
        return;
    YRect area{x1, y1, x2, y2};
    YPoint from{sx, sy};
    if (ClipBlitRect(area, source, from))
        return;
    if (source.m_paletted)
        YBlitRows(*this, area,
                  YPalettedPixels{source.GetPalette(), source.GetIndices(), source.m_width}, from,
                  op);
    else
        YBlitRows(*this, area, YDirectPixels{source.GetPixels(), source.m_width}, from, op);
}
