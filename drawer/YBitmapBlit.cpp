#include "drawer/YBitmapBlit.h"

#include "graphics/YPixelOp.h"

#include <algorithm>
#include <cstring>

// Rectangle and point are only written when something is left to draw.
bool YBitmap::ClipBlitRect(YRect& rect, const YBaseBitmap& source, YPoint& sourcePoint) const
{
    if (rect.IsEmpty())
        return true;
    // 64 bits: moving the source point along with an edge far outside must not overflow.
    int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    int64_t sx = sourcePoint.x, sy = sourcePoint.y;
    if (left < m_clip.left) {
        sx += m_clip.left - left;
        left = m_clip.left;
    }
    if (top < m_clip.top) {
        sy += m_clip.top - top;
        top = m_clip.top;
    }
    // A source point before the source moves the destination edge instead.
    if (sx < 0) {
        left -= sx;
        sx = 0;
    }
    if (sy < 0) {
        top -= sy;
        sy = 0;
    }
    right = std::min<int64_t>(right, m_clip.right);
    bottom = std::min<int64_t>(bottom, m_clip.bottom);
    // The last destination column (row) takes the source's last one.
    if (right - left + sx >= source.GetWidth())
        right = source.GetWidth() + left - sx - 1;
    if (bottom - top + sy >= source.GetHeight())
        bottom = source.GetHeight() + top - sy - 1;
    if (right < left || bottom < top)
        return true;
    // What is left lies inside the clip rectangle and the source, so it fits 32 bits.
    rect = {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
    sourcePoint = {int32_t(sx), int32_t(sy)};
    return false;
}

void YBitmap::CopyRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YBitmap& source,
                       int32_t sx, int32_t sy)
{
    if (m_paletted)
        return;
    YRect area{x1, y1, x2, y2};
    YPoint from{sx, sy};
    if (ClipBlitRect(area, source, from))
        return;
    size_t count = size_t(area.right - area.left + 1);
    for (int32_t y = area.top, row = from.y; y <= area.bottom; ++y, ++row) {
        YColor* to = GetPixels() + size_t(y) * size_t(m_width) + size_t(area.left);
        size_t at = size_t(row) * size_t(source.m_width) + size_t(from.x);
        if (source.m_paletted) {
            const YColor* palette = source.GetPalette();
            const uint8_t* indices = source.GetIndices() + at;
            for (size_t i = 0; i < count; ++i)
                to[i] = palette[indices[i]];
        } else {
            // memmove: a bitmap may copy within itself.
            std::memmove(to, source.GetPixels() + at, count * sizeof(YColor));
        }
    }
}

void YBitmap::BitBltScaledAlpha(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                const YBitmap& source, int32_t sx, int32_t sy, uint8_t factor)
{
    BitBlt(x1, y1, x2, y2, source, sx, sy, YPixelOp<YColorOp::Copy>{{0, 0, 0, factor}});
}
