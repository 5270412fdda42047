#include "drawer/YBitmapFill.h"

#include <algorithm>

void YBitmap::FillSolid(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor color)
{
    if (m_paletted)
        return;
    YRect area = YRect::Intersect({x1, y1, x2, y2}, m_clip);
    if (area.IsEmpty())
        return;
    size_t count = size_t(area.right - area.left + 1);
    for (int32_t y = area.top; y <= area.bottom; ++y)
        std::fill_n(GetPixels() + size_t(y) * size_t(m_width) + size_t(area.left), count, color);
}
