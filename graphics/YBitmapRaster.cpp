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

bool YClipStretch(const YRect& clip, int32_t sourceWidth, int32_t sourceHeight, int32_t x1,
                  int32_t y1, int32_t x2, int32_t y2, float sx1, float sy1, float sx2, float sy2,
                  YStretchArea& area) noexcept
{
    if (x1 > x2 || y1 > y2 || !(sx2 >= sx1) || !(sy2 >= sy1))
        return false;
    if (sourceWidth < 1 || sourceHeight < 1)
        return false;

    // Steps and their inverses are single precision, like every adjusted source position.
    float dx = x2 == x1 ? 0.0f : (sx2 - sx1) / float(int64_t(x2) - x1);
    float dy = y2 == y1 ? 0.0f : (sy2 - sy1) / float(int64_t(y2) - y1);
    float invdx = dx == 0.0f ? 0.0f : 1.0f / dx;
    float invdy = dy == 0.0f ? 0.0f : 1.0f / dy;
    int64_t left = x1, top = y1, right = x2, bottom = y2;

    // The start clipped, the source moving along.
    if (left < clip.left) {
        sx1 += float(clip.left - left) * dx;
        left = clip.left;
    }
    if (top < clip.top) {
        sy1 += float(clip.top - top) * dy;
        top = clip.top;
    }
    // A source start before the source moves the destination start instead.
    if (sx1 < 0.0f) {
        left -= TruncateToInt(sx1 * invdx);
        sx1 = 0.0f;
    }
    if (sy1 < 0.0f) {
        top -= TruncateToInt(sy1 * invdy);
        sy1 = 0.0f;
    }
    // The end clipped.
    if (right > clip.right) {
        sx2 -= float(right - clip.right) * dx;
        right = clip.right;
    }
    if (bottom > clip.bottom) {
        sy2 -= float(bottom - clip.bottom) * dy;
        bottom = clip.bottom;
    }
    // A source range starting beyond the source draws nothing; one ending beyond it shortens
    // the destination.
    if (sx1 > float(sourceWidth - 1) || sy1 > float(sourceHeight - 1))
        return false;
    if (sx2 >= float(sourceWidth))
        right = std::min(right, left + TruncateToInt((float(sourceWidth - 1) - sx1) * invdx));
    if (sy2 >= float(sourceHeight))
        bottom = std::min(bottom, top + TruncateToInt((float(sourceHeight - 1) - sy1) * invdy));
    if (right < left || bottom < top)
        return false;

    area = {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom), sx1, sy1, dx, dy};
    return true;
}
