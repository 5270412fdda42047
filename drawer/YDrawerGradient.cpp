// Gradient fills: the bitmap drawer's one-way gradient and the drawer's gradient mirrored about
// its middle.
#include "drawer/YDrawerToYBitmap.h"

#include <algorithm>
#include <limits>

namespace {

// ((255 - weight) * a + weight * b) >> 8 for each of the four bytes: the ends come out as 255/256
// of the colours.
YColor Mix(YColor a, YColor b, int32_t weight) noexcept
{
    auto mix = [weight](int32_t x, int32_t y) {
        return uint8_t(((255 - weight) * x + weight * y) >> 8);
    };
    return {mix(a.B, b.B), mix(a.G, b.G), mix(a.R, b.R), mix(a.A, b.A)};
}

} // namespace

void YDrawerToYBitmap::FillRectangleGradient(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                             YColor first, YColor second, int32_t direction,
                                             YColorOp op)
{
    Guarded("YDrawerToYBitmap::FillRectangleGradient", [&] {
        if (x2 < x1 || y2 < y1)
            return;
        // Lines outside the clip rectangle would draw nothing: only those inside are visited,
        // so a huge rectangle costs no more than its visible part. Weights still count from
        // the rectangle's own first line, in 64 bits.
        YRect visible = YRect::Intersect({x1, y1, x2, y2}, GetClipRect());
        if (visible.IsEmpty())
            return;
        bool columns = direction == 1;
        int64_t start = columns ? x1 : y1;
        int64_t span = std::max<int64_t>((columns ? int64_t(x2) : int64_t(y2)) - start, 1);
        int32_t from = columns ? visible.left : visible.top;
        int32_t to = columns ? visible.right : visible.bottom;
        for (int64_t line = from; line <= to; ++line) {
            YColor colour = Mix(first, second, int32_t(255 * (line - start) / span));
            int32_t at = int32_t(line);
            if (columns)
                FillRectangle(at, y1, at, y2, colour, op);
            else
                FillRectangle(x1, at, x2, at, colour, op);
        }
    });
}

void YDrawer::FillRectangleDoubleGradient(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                          YColor first, YColor second, int32_t direction,
                                          YColorOp op)
{
    // The colours meet in the middle; the direction is passed on as it came. A middle on the
    // last representable line leaves no second half.
    constexpr int64_t kLast = std::numeric_limits<int32_t>::max();
    if (direction == 2) {
        int64_t middle = (int64_t(y1) + y2) / 2;
        FillRectangleGradient(x1, y1, x2, int32_t(middle), first, second, 2, op);
        if (middle < kLast)
            FillRectangleGradient(x1, int32_t(middle + 1), x2, y2, second, first, 2, op);
        return;
    }
    int64_t middle = (int64_t(x1) + x2) / 2;
    FillRectangleGradient(x1, y1, int32_t(middle), y2, first, second, direction, op);
    if (middle < kLast)
        FillRectangleGradient(int32_t(middle + 1), y1, x2, y2, second, first, direction, op);
}
