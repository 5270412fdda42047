// The line and shape operations of the drawer into a bitmap: each picks the member of its raster
// routine for the colour operation once per call.
#include "core/YList.h"
#include "drawer/YBitmapCircles.h"
#include "drawer/YBitmapLines.h"
#include "drawer/YBitmapRoundRects.h"
#include "drawer/YColorOpDispatch.h"
#include "drawer/YDrawerToYBitmap.h"
#include "drawer/YPolygonFill.h"

// The current point is read and moved inside the dispatched body, which is why an operation the
// dispatcher doesn't run leaves it alone. Another drawer on the same bitmap continues from the
// point set here.
void YDrawerToYBitmap::LineTo(const YPoint& point, YColor color, YColorOp op)
{
    YBitmap* target = m_target;
    if (!target)
        return;
    YDispatchColorOp(op, color, [&](auto pixelOp) {
        if (point.x == target->currentX && point.y == target->currentY)
            return;
        // The line must be drawn before the two assignments below, since its start is the old
        // current point.
        target->LineAA(target->currentX, target->currentY, point.x, point.y, pixelOp);
        target->currentX = point.x;
        target->currentY = point.y;
    });
}

// The bitmap's own LineToD does all the work on the current point; nothing here compares or moves
// it.
void YDrawerToYBitmap::LineToD(const YPointD& point, YColor color, YColorOp op)
{
    YBitmap* target = m_target;
    if (!target)
        return;
    YDispatchColorOp(op, color, [&](auto pixelOp) { target->LineToD(point, pixelOp); });
}

void YDrawerToYBitmap::PolyLine(const YPointList& points, YColor color, YColorOp op)
{
    YBitmap* target = m_target;
    if (!target || points.IsEmpty())
        return;
    Guarded("YDrawerToYBitmap::PolyLine", [&] {
        YDispatchColorOp(op, color, [&](auto pixelOp) {
            // The first point replaces the current point without drawing, so a list of one point
            // only moves it. Afterwards the current point is the last point of the list.
            target->currentX = points[0].x;
            target->currentY = points[0].y;
            for (int i = 1; i < points.GetCount(); ++i) {
                const YPoint& p = points[i];
                // A repeated point adds no line: (0,0), (5,0), (5,0), (5,5) makes two LineAA
                // calls, not three.
                if (p.x == target->currentX && p.y == target->currentY)
                    continue;
                target->LineAA(target->currentX, target->currentY, p.x, p.y, pixelOp);
                target->currentX = p.x;
                target->currentY = p.y;
            }
        });
    });
}

void YDrawerToYBitmap::RoundRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                      int32_t radius, YColor color, YColorOp op)
{
    YBitmap* target = m_target;
    if (!target)
        return;
    // Corners and radius are passed on as given; any ordering or limiting of them is up to the
    // raster routine.
    Guarded("YDrawerToYBitmap::RoundRectangle", [&] {
        YDispatchColorOp(op, color, [&](auto pixelOp) {
            target->RoundRectangle(x1, y1, x2, y2, radius, pixelOp);
        });
    });
}

void YDrawerToYBitmap::FillRoundRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                          int32_t radius, YColor color, YColorOp op)
{
    YBitmap* target = m_target;
    if (!target)
        return;
    Guarded("YDrawerToYBitmap::FillRoundRectangle", [&] {
        YDispatchColorOp(op, color, [&](auto pixelOp) {
            target->FillRoundRectangle(x1, y1, x2, y2, radius, pixelOp);
        });
    });
}

void YDrawerToYBitmap::Circle(int32_t x, int32_t y, int32_t radius, YColor color, YColorOp op)
{
    YBitmap* target = m_target;
    if (!target)
        return;
    // The current point is neither read nor moved here, so a circle can be drawn between two
    // LineTo calls without breaking the line.
    Guarded("YDrawerToYBitmap::Circle", [&] {
        YDispatchColorOp(op, color, [&](auto pixelOp) { target->Circle(x, y, radius, pixelOp); });
    });
}

void YDrawerToYBitmap::FillCircle(int32_t x, int32_t y, int32_t radius, YColor color, YColorOp op)
{
    YBitmap* target = m_target;
    if (!target)
        return;
    Guarded("YDrawerToYBitmap::FillCircle", [&] {
        YDispatchColorOp(op, color,
                         [&](auto pixelOp) { target->FillCircle(x, y, radius, pixelOp); });
    });
}

void YDrawerToYBitmap::FillPolygon(const YPointList& points, YColor color, YColorOp op)
{
    YBitmap* target = m_target;
    if (!target || points.IsEmpty())
        return;
    // The scan allocates its edge lists, so running out of memory is caught here and logged
    // instead of reaching the caller.
    Guarded("YDrawerToYBitmap::FillPolygon", [&] {
        // Both edge pixels of a span are painted: for (0,0), (4,4), (0,4), row 2 has edges at x =
        // 0 and x = 2 and fills 0 to 2. Points that all share one y leave no edges and draw
        // nothing.
        YDispatchColorOp(op, color, [&](auto pixelOp) { target->FillPolygon(points, pixelOp); });
    });
}
