// Composite drawing written against the drawer's own operations, so it works on any drawer:
// the child area's tiled and striped blits, fitted and nine-part bitmaps, the selection
// rectangle and the polyline through double points.
#include "core/YException.h"
#include "core/YList.h"
#include "drawer/YDrawer.h"
#include "graphics/YBitmap.h"
#include "graphics/YPixelOp.h"

#include <algorithm>
#include <utility>

namespace {

// Edges of the parts of a bitmap: sums of layout values wrap like the 32-bit arithmetic they
// come from instead of overflowing; the blits clip whatever rectangle results.
int32_t Plus(int32_t a, int64_t b) noexcept { return int32_t(a + b); }

// Calls tile(start, end) for the tiles of step pixels laid over first ... last from first (the
// last one cut at last), only for those that meet clipFirst ... clipLast. step >= 1.
template <class Tile>
void ForEachTile(int32_t first, int32_t last, int64_t step, int32_t clipFirst, int32_t clipLast,
                 Tile tile)
{
    int64_t to = std::min(last, clipLast);
    int64_t start = first;
    // Whole steps are skipped, so the tiles stay in phase with first whatever the clip is: with
    // first 10, step 4 and clipFirst 19, start becomes 10 + 9 / 4 * 4 = 18, the tile 18 to 21.
    if (clipFirst > first)
        start += (int64_t(clipFirst) - first) / step * step;
    // The count runs in 64 bits because start may pass the largest int32_t after the final tile. A
    // tile is cut at last but not at the clip edge, so stretched strips keep their proportion.
    for (; start <= to; start += step)
        tile(int32_t(start), int32_t(std::min<int64_t>(start + step - 1, last)));
}

bool HasPixels(const YBitmap* bitmap) noexcept { return bitmap && !bitmap->IsEmpty(); }

} // namespace

// Lays unscaled tiles row by row. Each BitBlt starts at the source's top-left corner and takes its
// extent from the tile, so a cut tile shows the first columns or rows: source columns 0 to 7 over
// 0 to 19 give 0 to 7, 8 to 15 and 16 to 19.
void YDrawer::PatBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha,
                     YColorOp op)
{
    // A reversed source rectangle has no tile size: its tiles would never advance.
    int64_t tileWidth = int64_t(sx2) - sx1 + 1, tileHeight = int64_t(sy2) - sy1 + 1;
    if (!HasPixels(source) || tileWidth < 1 || tileHeight < 1)
        return;
    YRect clip = GetClipRect();
    ForEachTile(y1, y2, tileHeight, clip.top, clip.bottom, [&](int32_t top, int32_t bottom) {
        ForEachTile(x1, x2, tileWidth, clip.left, clip.right, [&](int32_t left, int32_t right) {
            BitBlt(left, top, right, bottom, source, sx1, sy1, alpha, op);
        });
    });
}

void YDrawer::StretchBltH(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                          int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha,
                          YColorOp op)
{
    // Strips of the band's height, each the band stretched to the full width; the last strip
    // takes the band's top rows.
    int64_t band = int64_t(sy2) - sy1 + 1;
    if (!HasPixels(source) || band < 1)
        return;
    YRect clip = GetClipRect();
    ForEachTile(y1, y2, band, clip.top, clip.bottom, [&](int32_t top, int32_t bottom) {
        // The source rows are cut to the strip's own height, so they keep their scale: rows 0 to 9
        // over 0 to 24 end in the strip 20 to 24, drawn from rows 0 to 4.
        StretchBlt(x1, top, x2, bottom, source, sx1, sy1, sx2, Plus(sy1, int64_t(bottom) - top),
                   alpha, op);
    });
}

// The same scheme as StretchBltH with the axes exchanged: strips as wide as the source stand side
// by side, each stretched to the full height, and a cut last strip takes the left columns.
void YDrawer::StretchBltV(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                          int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha,
                          YColorOp op)
{
    int64_t band = int64_t(sx2) - sx1 + 1;
    if (!HasPixels(source) || band < 1)
        return;
    YRect clip = GetClipRect();
    ForEachTile(x1, x2, band, clip.left, clip.right, [&](int32_t left, int32_t right) {
        StretchBlt(left, y1, right, y2, source, sx1, sy1, Plus(sx1, int64_t(right) - left), sy2,
                   alpha, op);
    });
}

void YDrawer::DrawBitmapFitted(const YRect& destination, YBitmap* bitmap, const YRect& source,
                               int32_t flags, int32_t alpha, YColorOp op)
{
    // Sizes here are differences (right - left), not pixel counts. They reach 2^32 - 1, so their
    // products are taken unsigned in 64 bits.
    int64_t sw = int64_t(source.right) - source.left, sh = int64_t(source.bottom) - source.top;
    int64_t dw = int64_t(destination.right) - destination.left;
    int64_t dh = int64_t(destination.bottom) - destination.top;
    // A difference of 0 is a rectangle one pixel wide or high, which draws nothing here, just like
    // a reversed one. The test also keeps sw and sh, the divisors below, above zero.
    if (sw < 1 || sh < 1 || dw < 1 || dh < 1)
        return;
    // Never enlarged; otherwise the tighter side limits.
    int64_t w = sw, h = sh;
    if (dw < sw || dh < sh) {
        // Compares dh / sh with dw / sw by cross-multiplying, so no fraction is lost. With a
        // source of 200 by 100 and a destination of 100 by 80, 16000 is not below 10000: the width
        // limits, and h becomes 100 * 100 / 200 = 50.
        if (uint64_t(dh) * uint64_t(sw) < uint64_t(sh) * uint64_t(dw)) {
            w = int64_t(uint64_t(dh) * uint64_t(sw) / uint64_t(sh));
            h = dh;
        } else {
            w = dw;
            h = int64_t(uint64_t(sh) * uint64_t(dw) / uint64_t(sw));
        }
    }
    int64_t left = destination.left, width = dw;
    // Bit 4 outranks 1 and 2, and 1 outranks 2. Full width ignores w, which gives up the
    // proportion; when centring, the odd pixel of the remainder falls to the right.
    if (!(flags & 4)) {
        left = flags & 1   ? destination.left
               : flags & 2 ? destination.right - w
                           : destination.left + (dw - w) / 2;
        width = w;
    }
    int64_t top = destination.top, height = dh;
    if (!(flags & 32)) {
        top = flags & 8    ? destination.top
              : flags & 16 ? destination.bottom - h
                           : destination.top + (dh - h) / 2;
        height = h;
    }
    // Everything now lies inside the destination.
    int32_t x1 = int32_t(left), y1 = int32_t(top);
    int32_t x2 = int32_t(left + width), y2 = int32_t(top + height);
    // Decided after the flags, since full width or full height can call for scaling even when w
    // and h equal the source.
    if (width == sw && height == sh)
        BitBlt(x1, y1, x2, y2, bitmap, source.left, source.top, alpha, op);
    else
        StretchBlt(x1, y1, x2, y2, bitmap, source.left, source.top, source.right, source.bottom,
                   alpha, op);
}

void YDrawer::DrawBitmapWithFill(const YRect& destination, YBitmap* bitmap, const YRect& source,
                                 YBitmapFill fill, int32_t alpha, YColorOp op)
{
    if (!HasPixels(bitmap))
        return;
    const YRect& d = destination;
    const YRect& s = source;
    switch (fill) {
    case YBitmapFill::Stretch:
        StretchBlt(d.left, d.top, d.right, d.bottom, bitmap, s.left, s.top, s.right, s.bottom,
                   alpha, op);
        return;
    // HPattern repeats across, which is the work of StretchBltV: that method is named after the
    // axis it stretches, not the one it repeats on.
    case YBitmapFill::HPattern:
        StretchBltV(d.left, d.top, d.right, d.bottom, bitmap, s.left, s.top, s.right, s.bottom,
                    alpha, op);
        return;
    case YBitmapFill::VPattern:
        StretchBltH(d.left, d.top, d.right, d.bottom, bitmap, s.left, s.top, s.right, s.bottom,
                    alpha, op);
        return;
    case YBitmapFill::Pattern:
        PatBlt(d.left, d.top, d.right, d.bottom, bitmap, s.left, s.top, s.right, s.bottom, alpha,
               op);
        return;
    }
    throw YException("Invalid bitmap layout flags specified for processing.");
}

void YDrawer::DrawBitmapWithCorners(const YRect& destination, YBitmap* bitmap,
                                    const YRect& source, YSize corners, YBitmapFill centreFill,
                                    YBitmapFill topBottomFill, YBitmapFill leftRightFill,
                                    int32_t alpha, YColorOp op)
{
    if (!HasPixels(bitmap))
        return;
    const YRect& d = destination;
    const YRect& s = source;
    if (int64_t(s.right) - s.left == int64_t(d.right) - d.left &&
        int64_t(s.bottom) - s.top == int64_t(d.bottom) - d.top) {
        BitBlt(d.left, d.top, d.right, d.bottom, bitmap, s.left, s.top, alpha, op);
        return;
    }
    const int64_t cx = corners.width, cy = corners.height;
    auto part = [&](YRect to, YRect from, YBitmapFill fill) {
        DrawBitmapWithFill(to, bitmap, from, fill, alpha, op);
    };
    auto corner = [&](int32_t x, int32_t y, int32_t fromX, int32_t fromY) {
        BitBlt(x, y, Plus(x, cx - 1), Plus(y, cy - 1), bitmap, fromX, fromY,
               alpha, op);
    };
    // Parts in this order: top, bottom, corners, left, right, centre.
    if (cy > 0) {
        // Destination and source get the same insets, so each part maps to its counterpart. For a
        // destination 0 to 99 wide and corners of 10 by 5, the top edge covers columns 10 to 89
        // and rows 0 to 4.
        part({Plus(d.left, cx), d.top, Plus(d.right, -cx), Plus(d.top, cy - 1)},
             {Plus(s.left, cx), s.top, Plus(s.right, -cx), Plus(s.top, cy - 1)}, topBottomFill);
        part({Plus(d.left, cx), Plus(d.bottom, 1 - cy), Plus(d.right, -cx), d.bottom},
             {Plus(s.left, cx), Plus(s.bottom, 1 - cy), Plus(s.right, -cx), s.bottom},
             topBottomFill);
        if (cx > 0) {
            corner(d.left, d.top, s.left, s.top);
            corner(d.left, Plus(d.bottom, 1 - cy), s.left, Plus(s.bottom, 1 - cy));
            corner(Plus(d.right, 1 - cx), d.top, Plus(s.right, 1 - cx), s.top);
            corner(Plus(d.right, 1 - cx), Plus(d.bottom, 1 - cy), Plus(s.right, 1 - cx),
                   Plus(s.bottom, 1 - cy));
        }
    }
    // Independent of cy: with cy 0 the side edges run the full height and no corners are drawn.
    if (cx > 0) {
        part({d.left, Plus(d.top, cy), Plus(d.left, cx - 1), Plus(d.bottom, -cy)},
             {s.left, Plus(s.top, cy), Plus(s.left, cx - 1), Plus(s.bottom, -cy)},
             leftRightFill);
        part({Plus(d.right, 1 - cx), Plus(d.top, cy), d.right, Plus(d.bottom, -cy)},
             {Plus(s.right, 1 - cx), Plus(s.top, cy), s.right, Plus(s.bottom, -cy)},
             leftRightFill);
    }
    // With cx and cy both 0 this part covers the whole destination, and the call amounts to
    // DrawBitmapWithFill with centreFill.
    part({Plus(d.left, cx), Plus(d.top, cy), Plus(d.right, -cx), Plus(d.bottom, -cy)},
         {Plus(s.left, cx), Plus(s.top, cy), Plus(s.right, -cx), Plus(s.bottom, -cy)},
         centreFill);
}

void YDrawer::DrawSelectionRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                     YStdColor index)
{
    YColor c = GetStdColor(index);
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    // Alpha 255 gives 256 * 50 >> 8 = 50 and alpha 0 gives 50 >> 8 = 0. The result can't exceed
    // 50, so the cast loses nothing.
    FillRectangle(x1, y1, x2, y2, {c.B, c.G, c.R, uint8_t(((c.A + 1) * 50) >> 8)},
                  YColorOp::Alphablend);
    Rectangle(x1, y1, x2, y2, {c.B, c.G, c.R, 255}, YColorOp::Alphablend);
}

void YDrawer::PolyLineD(const YList<YPointD>& points, YColor color, YColorOp op)
{
    if (points.GetCount() < 2)
        return;
    MoveToD(points[0]);
    // MoveToD is called once, so each LineToD has to leave the current position at its end point
    // for the next segment to join on.
    for (int i = 1; i < points.GetCount(); ++i)
        LineToD(points[i], color, op);
}
