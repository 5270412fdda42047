#pragma once
// The fills of YBitmap: rectangles in one colour, one-pixel spans and outlines, and the pattern
// fill that repeats a source rectangle. Include this header where one of them is instantiated.
#include "graphics/YBitmap.h"
#include "graphics/YBitmapRaster.h"

#include <algorithm>
#include <cstdint>
#include <utility>

// a mod m in 0 ... m - 1 for m >= 1, whatever the sign of a.
inline int32_t YWrapInto(int64_t a, int32_t m) noexcept
{
    int64_t r = a % m;
    return int32_t(r < 0 ? r + m : r);
}

// The pattern rows of a clipped PatBlt: destination pixel (x, y) of area takes the source pixel
// of pattern at column firstColumn, row firstRow for the area's top-left corner, both wrapping
// around inside pattern.
template <class Op, class Pixels>
void YPatternRows(YBitmap& target, const YRect& area, const Pixels& at, const YRect& pattern,
                  int32_t firstColumn, int32_t firstRow, Op op) noexcept
{
    int32_t row = firstRow;
    for (int32_t y = area.top; y <= area.bottom; ++y) {
        int32_t column = firstColumn;
        for (int32_t x = area.left; x <= area.right; ++x) {
            op.Apply(target, x, y, at(column, row));
            column = column == pattern.right ? pattern.left : column + 1;
        }
        row = row == pattern.bottom ? pattern.top : row + 1;
    }
}

template <class Op>
void YBitmap::FillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Op op)
{
    if (m_paletted)
        return;
    // The corners are not sorted: a reversed rectangle stays empty.
    YRect area = YRect::Intersect({x1, y1, x2, y2}, m_clip);
    for (int32_t y = area.top; y <= area.bottom; ++y)
        for (int32_t x = area.left; x <= area.right; ++x)
            op.Apply(*this, x, y, uint8_t(255));
}

template <class Op> void YBitmap::HorizontalLine(int32_t x1, int32_t y, int32_t x2, Op op)
{
    if (m_paletted || y < m_clip.top || y > m_clip.bottom)
        return;
    if (x2 < x1)
        std::swap(x1, x2);
    x1 = std::max(x1, m_clip.left);
    x2 = std::min(x2, m_clip.right);
    for (int32_t x = x1; x <= x2; ++x)
        op.Apply(*this, x, y, uint8_t(255));
}

template <class Op> void YBitmap::VerticalLine(int32_t x, int32_t y1, int32_t y2, Op op)
{
    if (m_paletted || x < m_clip.left || x > m_clip.right)
        return;
    if (y2 < y1)
        std::swap(y1, y2);
    y1 = std::max(y1, m_clip.top);
    y2 = std::min(y2, m_clip.bottom);
    for (int32_t y = y1; y <= y2; ++y)
        op.Apply(*this, x, y, uint8_t(255));
}

template <class Op> void YBitmap::Rectangle(const YRect& rect, Op op)
{
    HorizontalLine(rect.left, rect.top, rect.right, op);
    HorizontalLine(rect.left, rect.bottom, rect.right, op);
    // The sides only where rows lie between top and bottom: reversed spans would reach outside
    // the rectangle.
    if (int64_t(rect.bottom) - rect.top >= 2) {
        VerticalLine(rect.left, rect.top + 1, rect.bottom - 1, op);
        VerticalLine(rect.right, rect.top + 1, rect.bottom - 1, op);
    }
}

template <class Op>
void YBitmap::PatBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YBitmap& source,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, Op op, int32_t originX,
                     int32_t originY)
{
    if (m_paletted)
        return;
    YRect area = YRect::Intersect({x1, y1, x2, y2}, m_clip);
    // Only the part of the source rectangle inside the source is repeated.
    YRect pattern = YRect::Intersect({sx1, sy1, sx2, sy2},
                                     {0, 0, source.m_width - 1, source.m_height - 1});
    if (area.IsEmpty() || pattern.IsEmpty())
        return;
    int32_t w = pattern.right - pattern.left + 1;
    int32_t h = pattern.bottom - pattern.top + 1;
    // Destination (x, y) takes source (left + (x - origin x) mod w, top + (y - origin y) mod h).
    int32_t column = pattern.left + YWrapInto(int64_t(area.left) - originX, w);
    int32_t row = pattern.top + YWrapInto(int64_t(area.top) - originY, h);
    if (source.m_paletted)
        YPatternRows(*this, area,
                     YPalettedPixels{source.GetPalette(), source.GetIndices(), source.m_width},
                     pattern, column, row, op);
    else
        YPatternRows(*this, area, YDirectPixels{source.GetPixels(), source.m_width}, pattern,
                     column, row, op);
}
