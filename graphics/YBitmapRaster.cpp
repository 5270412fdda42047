#include "graphics/YBitmapRaster.h"

#include <algorithm>

namespace {

// Truncation toward zero of a float that may lie outside the integer range; such values are held
// far beyond any bitmap side, which is all the clipping needs of them.
int64_t TruncateToInt(float value) noexcept
{
    constexpr float kLimit = 1e12f;
    if (!(value == value))
        return 0;
    if (value > kLimit)
        return int64_t(kLimit);
    if (value < -kLimit)
        return -int64_t(kLimit);
    return int64_t(value);
}

} // namespace

bool YClipStretchAxis(int32_t clipFirst, int32_t clipLast, int32_t count, int32_t first,
                      int32_t last, float s1, float s2, YStretchAxis& axis) noexcept
{
    if (first > last || !(s2 >= s1) || count < 1)
        return false;

    // The step and its inverse are single precision, like every adjusted source position.
    float step = last == first ? 0.0f : (s2 - s1) / float(int64_t(last) - first);
    float inverse = step == 0.0f ? 0.0f : 1.0f / step;
    int64_t from = first, to = last;

    // The start clipped, the source moving along.
    if (from < clipFirst) {
        s1 += float(clipFirst - from) * step;
        from = clipFirst;
    }
    // A source start before the source moves the destination start instead.
    if (s1 < 0.0f) {
        from -= TruncateToInt(s1 * inverse);
        s1 = 0.0f;
    }
    // The end clipped.
    if (to > clipLast) {
        s2 -= float(to - clipLast) * step;
        to = clipLast;
    }
    // A source range starting beyond the source draws nothing; one ending beyond it shortens
    // the destination.
    if (s1 > float(count - 1))
        return false;
    if (s2 >= float(count))
        to = std::min(to, from + TruncateToInt((float(count - 1) - s1) * inverse));
    if (to < from)
        return false;

    axis = {int32_t(from), int32_t(to), s1, step};
    return true;
}

bool YClipStretch(const YRect& clip, int32_t sourceWidth, int32_t sourceHeight, int32_t x1,
                  int32_t y1, int32_t x2, int32_t y2, float sx1, float sy1, float sx2, float sy2,
                  YStretchArea& area) noexcept
{
    // The axes are independent: each is clipped on its own.
    YStretchAxis across, down;
    if (!YClipStretchAxis(clip.left, clip.right, sourceWidth, x1, x2, sx1, sx2, across) ||
        !YClipStretchAxis(clip.top, clip.bottom, sourceHeight, y1, y2, sy1, sy2, down))
        return false;
    area = {across.first, down.first, across.last, down.last,
            across.start, down.start, across.step, down.step};
    return true;
}
