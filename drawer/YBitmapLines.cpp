/*
 * Clips line segments to a rectangle by outcodes, once in 64-bit integers and once in doubles.
 * Both versions order the ends by x, cut at the left and right edges, recompute the codes and then
 * cut at top and bottom. The points are changed in place, and a false result may leave them
 * swapped or, in the double version, already moved.
 */
#include "drawer/YBitmapLines.h"

#include <utility>

namespace {

// The outcode of a point: 1 left of the rectangle, 2 right, 4 above, 8 below.
template <class T, class R> int OutCode(T x, T y, const R& rect) noexcept
{
    return (x < rect.left ? 1 : 0) | (x > rect.right ? 2 : 0) | (y < rect.top ? 4 : 0) |
           (y > rect.bottom ? 8 : 0);
}

}  // namespace

bool YClipLine(const YRect& rect, YPoint& p0, YPoint& p1) noexcept
{
    if (rect.IsEmpty())
        return false;
    if (p0.x > p1.x)
        std::swap(p0, p1);
    // In 64 bits with exact products, so end points anywhere in the 32-bit range clip correctly;
    // every point that is moved lands inside the rectangle.
    int64_t x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
    int c0 = OutCode(x0, y0, rect), c1 = OutCode(x1, y1, rect);
    if (c0 & c1)
        return false;
    int c = c0 | c1;
    // Only p0 can be left of the rectangle here: were p1 there too, the shared bit would have
    // rejected the line. So x1 - x0 is not zero.
    if (c & 1) {
        y0 = YMulDiv(y1 - y0, rect.left - x0, x1 - x0) + y0;
        x0 = rect.left;
    }
    if (c & 2) {
        y1 = y1 - YMulDiv(y1 - y0, x1 - rect.right, x1 - x0);
        x1 = rect.right;
    }
    // A cut can leave both ends on one side. With edges 0 and 10, (-4, 8) to (4, 16) becomes (0,
    // 12) to (4, 16), entirely below.
    c0 = OutCode(x0, y0, rect);
    c1 = OutCode(x1, y1, rect);
    if (c0 & c1)
        return false;
    c = c0 | c1;
    // Exactly one end is above, since a shared bit was rejected, so y1 - y0 is not zero. The
    // bottom cut relies on the same.
    if (c & 4) {
        if (y0 < rect.top) {
            x0 = x0 + YMulDiv(rect.top - y0, x1 - x0, y1 - y0);
            y0 = rect.top;
        } else {
            x1 = x1 + YMulDiv(rect.top - y1, x1 - x0, y1 - y0);
            y1 = rect.top;
        }
    }
    if (c & 8) {
        if (y0 > rect.bottom) {
            x0 = x0 - YMulDiv(x1 - x0, y0 - rect.bottom, y1 - y0);
            y0 = rect.bottom;
        } else {
            x1 = x1 - YMulDiv(x1 - x0, y1 - rect.bottom, y1 - y0);
            y1 = rect.bottom;
        }
    }
    p0 = {int32_t(x0), int32_t(y0)};
    p1 = {int32_t(x1), int32_t(y1)};
    return true;
}

bool YClipLineD(const YRectD& rect, YPointD& p0, YPointD& p1) noexcept
{
    if (rect.left + 1e-50 >= rect.right || rect.top + 1e-50 >= rect.bottom)
        return false;
    if (p1.x < p0.x)
        std::swap(p0, p1);
    int c0 = OutCode(p0.x, p0.y, rect), c1 = OutCode(p1.x, p1.y, rect);
    if (c0 & c1)
        return false;
    int c = c0 | c1;
    if (c & 1) {
        // y comes first because the formula still needs the old x.
        p0.y = (rect.left - p0.x) * (p1.y - p0.y) / (p1.x - p0.x) + p0.y;
        p0.x = rect.left;
    }
    if (c & 2) {
        p1.y = p1.y - (p1.y - p0.y) * (p1.x - rect.right) / (p1.x - p0.x);
        p1.x = rect.right;
    }
    c0 = OutCode(p0.x, p0.y, rect);
    c1 = OutCode(p1.x, p1.y, rect);
    if (c0 & c1)
        return false;
    c = c0 | c1;
    if (c & 4) {
        if (p0.y < rect.top) {
            p0.x = (p1.x - p0.x) * (rect.top - p0.y) / (p1.y - p0.y) + p0.x;
            p0.y = rect.top;
        } else {
            p1.x = (rect.top - p1.y) * (p1.x - p0.x) / (p1.y - p0.y) + p1.x;
            p1.y = rect.top;
        }
    }
    if (c & 8) {
        if (p0.y > rect.bottom) {
            p0.x = p0.x - (p1.x - p0.x) * (p0.y - rect.bottom) / (p1.y - p0.y);
            p0.y = rect.bottom;
        } else {
            p1.x = p1.x - (p1.y - rect.bottom) * (p1.x - p0.x) / (p1.y - p0.y);
            p1.y = rect.bottom;
        }
    }
    return true;
}

bool YBitmap::ClipLineD(YPointD& p0, YPointD& p1) const
{
    return YClipLineD(
        {double(m_clip.left), double(m_clip.top), double(m_clip.right), double(m_clip.bottom)}, p0,
        p1);
}
