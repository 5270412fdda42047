// The stretched copies of the drawer into a bitmap: each picks the raster routine made for its
// colour operation once per call. Copy, too, goes through the bilinear routine.
#include "drawer/YBitmapStretch.h"
#include "drawer/YColorOpDispatch.h"
#include "drawer/YDrawerToYBitmap.h"

// Source corners become floats so that positions between pixels can be read: stretching columns 0
// to 2 over destination 10 to 14 reads position 0.5 for column 11 and 1 for column 12. Floats hold
// integers exactly only up to 16777216.
void YDrawerToYBitmap::StretchBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                  YBitmap* source, int32_t sx1, int32_t sy1, int32_t sx2,
                                  int32_t sy2, int32_t alpha, YColorOp op)
{
    Guarded("YDrawerToYBitmap::StretchBlt", [&] {
        if (!m_target || !CanBlitFrom(source))
            return;
        YDispatchColorOp(op, BlitAlpha(alpha), [&](auto pixelOp) {
            m_target->StretchBlt(x1, y1, x2, y2, *source, float(sx1), float(sy1), float(sx2),
                                 float(sy2), pixelOp);
        });
    });
}

void YDrawerToYBitmap::StretchBltH(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                   YBitmap* source, int32_t sx1, int32_t sy1, int32_t sx2,
                                   int32_t sy2, int32_t alpha, YColorOp op)
{
    Guarded("YDrawerToYBitmap::StretchBltH", [&] {
        // Copy passes this test too, as it has no path of its own here.
        if (!m_target || !CanBlitFrom(source))
            return;
        YDispatchColorOp(op, BlitAlpha(alpha), [&](auto pixelOp) {
            // Only the x corners are floats, because only columns are interpolated. The rows stay
            // integers as they repeat whole: sy1 = 3, sy2 = 5 gives 3, 4, 5, 3.
            m_target->StretchBltH(x1, y1, x2, y2, *source, float(sx1), sy1, float(sx2), sy2,
                                  pixelOp);
        });
    });
}

void YDrawerToYBitmap::StretchBltV(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                   YBitmap* source, int32_t sx1, int32_t sy1, int32_t sx2,
                                   int32_t sy2, int32_t alpha, YColorOp op)
{
    Guarded("YDrawerToYBitmap::StretchBltV", [&] {
        if (!m_target || !CanBlitFrom(source))
            return;
        YDispatchColorOp(op, BlitAlpha(alpha), [&](auto pixelOp) {
            // The mirror of StretchBltH: here the y corners are floats and the x corners integers.
            // Swapping the conversions would still compile, so keep them matched to the stretched
            // direction.
            m_target->StretchBltV(x1, y1, x2, y2, *source, sx1, float(sy1), sx2, float(sy2),
                                  pixelOp);
        });
    });
}
