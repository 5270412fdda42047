/*
 * Gives a child area of another drawer its own origin. Calls are handed to the inner drawer with
 * the offsets added to destination coordinates on the way in, and subtracted from the clip
 * rectangle and, where no own size is set, from the width and height on the way out. Sizes, source
 * positions, colours and indices pass unchanged. Inner is the common gate: it supplies the drawer
 * to forward to or throws when there is none, so forwarding never meets a null pointer.
 */
#include "drawer/YDrawer.h"

#include "core/YException.h"
#include "core/YList.h"
#include "graphics/YPixelOp.h"

namespace {

// Offsets wrap around like the 32-bit arithmetic they come from instead of overflowing.
int32_t Add(int32_t a, int32_t b) noexcept { return int32_t(uint32_t(a) + uint32_t(b)); }
// Undoes Add even where the sum wrapped: 2147483647 plus 1 gives -2147483648, and taking 1 away
// again gives 2147483647.
int32_t Subtract(int32_t a, int32_t b) noexcept { return int32_t(uint32_t(a) - uint32_t(b)); }

} // namespace

// A width or height of 0 means "not set", so the size then follows the inner drawer. A null inner
// is accepted here and only shows up once a call has to be forwarded.
YDrawer::YDrawer(YDrawer* inner, int32_t xOffset, int32_t yOffset, int32_t width,
                 int32_t height) noexcept
    : m_inner(inner), m_xOffset(xOffset), m_yOffset(yOffset), m_width(width), m_height(height)
{
}

YDrawer::~YDrawer() = default;

// The operation name travels in the exception, so the handler can tell which call had no drawer to
// go to. Each caller therefore passes its own qualified name.
YDrawer& YDrawer::Inner(const char* operation) const
{
    if (!m_inner)
        throw YNotImplemented(YString::FromBytes(operation));
    return *m_inner;
}

// Child to inner coordinates: with an offset of 10, x 5 becomes 15. If the inner drawer is such a
// child area too, its own offset is added in turn.
int32_t YDrawer::X(int32_t x) const noexcept { return Add(x, m_xOffset); }
int32_t YDrawer::Y(int32_t y) const noexcept { return Add(y, m_yOffset); }

int32_t YDrawer::GetWidth()
{
    // With no own width the area reaches to the inner drawer's right edge: an inner width of 100
    // and an offset of 30 give 70. A set width is returned without needing an inner drawer.
    return m_width ? m_width : Subtract(Inner("YDrawer::GetWidth").GetWidth(), m_xOffset);
}

int32_t YDrawer::GetHeight()
{
    return m_height ? m_height : Subtract(Inner("YDrawer::GetHeight").GetHeight(), m_yOffset);
}

YBitmap* YDrawer::GetStdIcon(YStdIcon index)
{
    // Standard resources and metrics have no position, so the index and the result go through
    // without any offset.
    return Inner("YDrawer::GetStdIcon").GetStdIcon(index);
}

YBitmap* YDrawer::GetStdBitmap(YStdBitmap index)
{
    return Inner("YDrawer::GetStdBitmap").GetStdBitmap(index);
}

YFont* YDrawer::GetStdFont(YStdFont index)
{
    return Inner("YDrawer::GetStdFont").GetStdFont(index);
}

YColor YDrawer::GetStdColor(YStdColor index)
{
    return Inner("YDrawer::GetStdColor").GetStdColor(index);
}

int32_t YDrawer::GetMetric(int32_t index)
{
    return Inner("YDrawer::GetMetric").GetMetric(index);
}

int32_t YDrawer::GetStateAlpha() { return Inner("YDrawer::GetStateAlpha").GetStateAlpha(); }
int32_t YDrawer::ScaleX(int32_t value) { return Inner("YDrawer::ScaleX").ScaleX(value); }
int32_t YDrawer::ScaleY(int32_t value) { return Inner("YDrawer::ScaleY").ScaleY(value); }
// The state is not kept here: SetState changes the inner drawer's, and GetState asks for it again
// on each call.
uint8_t YDrawer::GetState() { return Inner("YDrawer::GetState").GetState(); }
void YDrawer::SetState(uint8_t state) { Inner("YDrawer::SetState").SetState(state); }

YRect YDrawer::GetClipRect()
{
    // The inverse of the shift in SetClipRect: with an x offset of 10, an inner left edge of 25 is
    // reported as 15.
    YRect clip = Inner("YDrawer::GetClipRect").GetClipRect();
    return {Subtract(clip.left, m_xOffset), Subtract(clip.top, m_yOffset),
            Subtract(clip.right, m_xOffset), Subtract(clip.bottom, m_yOffset)};
}

void YDrawer::SetClipRect(const YRect& clip)
{
    // Right and bottom are edges, not sizes, so they move as well: with an x offset of 10, columns
    // 0 ... 49 become 10 ... 59.
    Inner("YDrawer::SetClipRect")
        .SetClipRect({X(clip.left), Y(clip.top), X(clip.right), Y(clip.bottom)});
}

// PatBlt, StretchBltH, StretchBltV and DrawBitmapFitted are not passed on: the child area draws
// them through its own BitBlt and StretchBlt (drawer/YDrawerComposites.cpp).

void YDrawer::BitBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                     int32_t sx, int32_t sy, int32_t alpha, YColorOp op)
{
    // Only the destination moves. sx and sy are positions in the source bitmap and must stay as
    // they are, or the wrong part of it would be copied.
    Inner("YDrawer::BitBlt").BitBlt(X(x1), Y(y1), X(x2), Y(y2), source, sx, sy, alpha, op);
}

void YDrawer::DrawAlphaMask(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            const YAlphaMask* mask, int32_t sx, int32_t sy, YColor color,
                            YColorOp op)
{
    Inner("YDrawer::DrawAlphaMask")
        .DrawAlphaMask(X(x1), Y(y1), X(x2), Y(y2), mask, sx, sy, color, op);
}

void YDrawer::StretchBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                         int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha,
                         YColorOp op)
{
    Inner("YDrawer::StretchBlt")
        .StretchBlt(X(x1), Y(y1), X(x2), Y(y2), source, sx1, sy1, sx2, sy2, alpha, op);
}

void YDrawer::AlignedTextOut(YFont* font, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             const YString& text, int32_t flags, YColor color, YColorOp)
{
    // Text in a child area always blends, whatever operation was asked for.
    Inner("YDrawer::AlignedTextOut")
        .AlignedTextOut(font, X(x1), Y(y1), X(x2), Y(y2), text, flags, color,
                        YColorOp::Alphablend);
}

void YDrawer::MoveTo(const YPoint& point)
{
    // No current position is stored here. LineTo passes on only its end point, so where a line
    // starts is up to the inner drawer.
    Inner("YDrawer::MoveTo").MoveTo({X(point.x), Y(point.y)});
}

void YDrawer::LineTo(const YPoint& point, YColor color, YColorOp op)
{
    Inner("YDrawer::LineTo").LineTo({X(point.x), Y(point.y)}, color, op);
}

void YDrawer::MoveToD(const YPointD& point)
{
    // X and Y take int32_t and would cut off a fraction, so the offsets are added to the
    // coordinates directly.
    Inner("YDrawer::MoveToD").MoveToD({point.x + m_xOffset, point.y + m_yOffset});
}

void YDrawer::LineToD(const YPointD& point, YColor color, YColorOp op)
{
    Inner("YDrawer::LineToD").LineToD({point.x + m_xOffset, point.y + m_yOffset}, color, op);
}

void YDrawer::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor color,
                        YColorOp op)
{
    Inner("YDrawer::Rectangle").Rectangle(X(x1), Y(y1), X(x2), Y(y2), color, op);
}

void YDrawer::FillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor color,
                            YColorOp op)
{
    Inner("YDrawer::FillRectangle").FillRectangle(X(x1), Y(y1), X(x2), Y(y2), color, op);
}

void YDrawer::FillRectangleGradient(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                    YColor first, YColor second, int32_t direction, YColorOp op)
{
    // Both corners move by the same offset, so the rectangle keeps its size and the gradient its
    // extent.
    Inner("YDrawer::FillRectangleGradient")
        .FillRectangleGradient(X(x1), Y(y1), X(x2), Y(y2), first, second, direction, op);
}

void YDrawer::RoundRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t radius,
                             YColor color, YColorOp op)
{
    Inner("YDrawer::RoundRectangle")
        .RoundRectangle(X(x1), Y(y1), X(x2), Y(y2), radius, color, op);
}

void YDrawer::FillRoundRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t radius,
                                 YColor color, YColorOp op)
{
    Inner("YDrawer::FillRoundRectangle")
        .FillRoundRectangle(X(x1), Y(y1), X(x2), Y(y2), radius, color, op);
}

void YDrawer::Circle(int32_t x, int32_t y, int32_t radius, YColor color, YColorOp op)
{
    // The centre is a position and is shifted; the radius is a length and is not.
    Inner("YDrawer::Circle").Circle(X(x), Y(y), radius, color, op);
}

void YDrawer::FillCircle(int32_t x, int32_t y, int32_t radius, YColor color, YColorOp op)
{
    Inner("YDrawer::FillCircle").FillCircle(X(x), Y(y), radius, color, op);
}

namespace {

// Passes the caller's own list on when there is nothing to shift; otherwise a shifted copy,
// freed when the call ends, also by an exception.
template <class Draw>
void WithShiftedPoints(const YPointList& points, int32_t dx, int32_t dy, Draw draw)
{
    if (dx == 0 && dy == 0) {
        draw(points);
        return;
    }
    // The caller's list is const, so the points are moved in a second list: with offsets 10 and
    // 20, the point (1, 2) becomes (11, 22).
    YPointList shifted(points);
    for (YPoint& p : shifted)
        p = {Add(p.x, dx), Add(p.y, dy)};
    draw(shifted);
}

} // namespace

void YDrawer::PolyLine(const YPointList& points, YColor color, YColorOp op)
{
    // Looked up before the points are shifted, so a missing inner drawer throws before a list is
    // copied.
    YDrawer& inner = Inner("YDrawer::PolyLine");
    WithShiftedPoints(points, m_xOffset, m_yOffset,
                      [&](const YPointList& list) { inner.PolyLine(list, color, op); });
}

void YDrawer::FillPolygon(const YPointList& points, YColor color, YColorOp op)
{
    YDrawer& inner = Inner("YDrawer::FillPolygon");
    WithShiftedPoints(points, m_xOffset, m_yOffset,
                      [&](const YPointList& list) { inner.FillPolygon(list, color, op); });
}

YColor YDrawer::GetPixel(const YPoint& point)
{
    // Uses the same shift as SetPixel, so both address the same inner pixel for a given point.
    return Inner("YDrawer::GetPixel").GetPixel({X(point.x), Y(point.y)});
}

void YDrawer::SetPixel(const YPoint& point, YColor color)
{
    Inner("YDrawer::SetPixel").SetPixel({X(point.x), Y(point.y)}, color);
}
