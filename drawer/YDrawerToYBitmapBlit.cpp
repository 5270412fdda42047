// The blits, mask drawing, fills and outlines of the drawer into a bitmap: each picks the
// raster routine made for its colour operation once per call.
#include "drawer/YBitmapBlit.h"
#include "drawer/YBitmapFill.h"
#include "drawer/YBitmapMask.h"
#include "drawer/YColorOpDispatch.h"
#include "drawer/YDrawerToYBitmap.h"

// Copy has no shortcut here, unlike in BitBlt: it goes through the dispatcher like the blending
// operations.
void YDrawerToYBitmap::PatBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                              int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha,
                              YColorOp op)
{
    Guarded("YDrawerToYBitmap::PatBlt", [&] {
        // This return leaves only the guarded body, so Guarded reports success; the result is
        // ignored.
        if (!m_target || !CanBlitFrom(source))
            return;
        // The pattern starts at the rectangle's own corner, wherever the clip cuts it.
        YDispatchColorOp(op, BlitAlpha(alpha), [&](auto pixelOp) {
            // The trailing x1, y1 is the pattern's origin. With x1 = 10 and a clip starting at 13,
            // the first visible column shows source column sx1 + 3, given a pattern at least four
            // wide.
            m_target->PatBlt(x1, y1, x2, y2, *source, sx1, sy1, sx2, sy2, pixelOp, x1, y1);
        });
    });
}

void YDrawerToYBitmap::BitBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                              int32_t sx, int32_t sy, int32_t alpha, YColorOp op)
{
    Guarded("YDrawerToYBitmap::BitBlt", [&] {
        if (!m_target || !source)
            return;
        // Copy ignores alpha. Only a null source has been ruled out by now, so an empty one still
        // reaches CopyRect.
        if (op == YColorOp::Copy) {
            m_target->CopyRect(x1, y1, x2, y2, *source, sx, sy);
            return;
        }
        if (!CanBlitFrom(source))
            return;
        // Alpha is cut to its low byte, not clamped: 256 becomes 0 and -1 becomes 255.
        YDispatchColorOp(op, BlitAlpha(alpha), [&](auto pixelOp) {
            m_target->BitBlt(x1, y1, x2, y2, *source, sx, sy, pixelOp);
        });
    });
}

void YDrawerToYBitmap::DrawAlphaMask(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                     const YAlphaMask* mask, int32_t sx, int32_t sy,
                                     YColor color, YColorOp op)
{
    // With no guard around this call, an exception from the raster routine reaches the caller.
    if (!m_target || !mask)
        return;
    YDispatchColorOp(op, color, [&](auto pixelOp) {
        m_target->DrawAlphaMask(x1, y1, x2, y2, *mask, sx, sy, pixelOp);
    });
}

void YDrawerToYBitmap::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor color,
                                 YColorOp op)
{
    Guarded("YDrawerToYBitmap::Rectangle", [&] {
        if (!m_target)
            return;
        YDispatchColorOp(op, color, [&](auto pixelOp) {
            m_target->Rectangle(YRect{x1, y1, x2, y2}, pixelOp);
        });
    });
}

void YDrawerToYBitmap::FillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                     YColor color, YColorOp op)
{
    // Unguarded, unlike Rectangle: callers see whatever the fill throws.
    if (!m_target)
        return;
    // An opaque Alphablend fill stores the colour exactly instead of 255/256 of it.
    if (op == YColorOp::Copy || (op == YColorOp::Alphablend && color.A == 255)) {
        // Under Copy the colour's alpha is stored, not applied, so a fill with A = 0 overwrites
        // the pixels. An Alphablend colour with A = 254 misses this branch and is blended.
        m_target->FillSolid(x1, y1, x2, y2, color);
        return;
    }
    YDispatchColorOp(op, color,
                     [&](auto pixelOp) { m_target->FillRectangle(x1, y1, x2, y2, pixelOp); });
}
