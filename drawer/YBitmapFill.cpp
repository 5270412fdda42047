#include "drawer/YBitmapFill.h"

#include <algorithm>
#include <cstring>

void YBitmap::FillSolid(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor color)
{
    if (m_paletted)
        return;
    YRect area = YRect::Intersect({x1, y1, x2, y2}, m_clip);
    if (area.IsEmpty())
        return;
    const size_t count = size_t(area.right - area.left + 1);
    const size_t stride = size_t(m_width);
    YColor* first = GetPixels() + size_t(area.top) * stride + size_t(area.left);
    // A 4-byte colour is stored a byte at a time by a plain loop; the first row is built by
    // doubling copies and every further row copied from it, both at the speed of memcpy.
    first[0] = color;
    for (size_t done = 1; done < count;) {
        const size_t n = std::min(done, count - done);
        std::memcpy(first + done, first, n * sizeof(YColor));
        done += n;
    }
    YColor* row = first;
    for (int32_t y = area.top + 1; y <= area.bottom; ++y) {
        row += stride;
        std::memcpy(row, first, count * sizeof(YColor));
    }
}
