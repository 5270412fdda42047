#pragma once
// YDrawer: the drawing interface through which controls, styles and editors paint. Its own
// operations make it the child-area drawer, which draws into an inner drawer with every
// coordinate moved by an offset, so that a part of a control can draw in its own coordinates.
#include "core/YColor.h"
#include "core/YEnumNames.h"
#include "core/YObject.h"
#include "core/YPoint.h"
#include "core/YRect.h"
#include "core/YSize.h"
#include "core/YString.h"
#include "graphics/YColorOp.h"

#include <cstdint>

class YAlphaMask;
class YBitmap;
class YFont;

// Rectangles are inclusive (x1, y1)-(x2, y2); every drawing operation takes its colour operation
// last. A drawer owns nothing: bitmaps, masks, fonts, point lists and the inner drawer belong to
// the caller. Without an inner drawer the forwarding operations throw "Service ... is not
// implemented.".
class YDrawer : public YObject {
public:
    YDrawer() noexcept = default;
    // A child area of inner; width and height 0 stand for the inner drawer's size minus the offset.
    YDrawer(YDrawer* inner, int32_t xOffset, int32_t yOffset, int32_t width = 0,
            int32_t height = 0) noexcept;
    ~YDrawer() override;

    virtual int32_t GetWidth();
    virtual int32_t GetHeight();

    // Style queries, passed on unchanged; the style-bound drawer answers them. YStdFont(-1)
    // stands for the control's own font.
    virtual YBitmap* GetStdIcon(YStdIcon index);
    virtual YBitmap* GetStdBitmap(YStdBitmap index);
    virtual YFont* GetStdFont(YStdFont index);
    virtual YColor GetStdColor(YStdColor index);
    virtual int32_t GetMetric(int32_t index);
    virtual int32_t GetStateAlpha();
    virtual int32_t ScaleX(int32_t value);
    virtual int32_t ScaleY(int32_t value);
    virtual uint8_t GetState();
    virtual void SetState(uint8_t state);

    virtual YRect GetClipRect();
    virtual void SetClipRect(const YRect& clip);

    // Blits: alpha is the blit's alpha (its low byte counts). The child area draws PatBlt from
    // BitBlt tiles and StretchBltH (StretchBltV) from StretchBlt strips, laid from the
    // destination's top-left corner; only those that meet the clip rectangle are drawn.
    virtual void PatBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                        int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha,
                        YColorOp op);
    virtual void BitBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                        int32_t sx, int32_t sy, int32_t alpha, YColorOp op);
    virtual void DrawAlphaMask(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               const YAlphaMask* mask, int32_t sx, int32_t sy, YColor color,
                               YColorOp op);
    virtual void StretchBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                            int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha,
                            YColorOp op);
    virtual void StretchBltH(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                             int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha,
                             YColorOp op);
    virtual void StretchBltV(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                             int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha,
                             YColorOp op);
    // The source placed in the destination at the largest size of its proportion that fits,
    // never enlarged; flags: 1 left, 2 right, 4 full width, 8 top, 16 bottom, 32 full height,
    // else centred. Shared by every drawer.
    virtual void DrawBitmapFitted(const YRect& destination, YBitmap* bitmap, const YRect& source,
                                  int32_t flags, int32_t alpha, YColorOp op);

    virtual void AlignedTextOut(YFont* font, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                const YString& text, int32_t flags, YColor color, YColorOp op);

    virtual void MoveTo(const YPoint& point);
    virtual void LineTo(const YPoint& point, YColor color, YColorOp op);
    virtual void MoveToD(const YPointD& point);
    virtual void LineToD(const YPointD& point, YColor color, YColorOp op);

    virtual void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor color,
                           YColorOp op);
    virtual void FillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor color,
                               YColorOp op);
    // Direction 1 runs left to right, any other top to bottom.
    virtual void FillRectangleGradient(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                       YColor first, YColor second, int32_t direction,
                                       YColorOp op);
    virtual void RoundRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t radius,
                                YColor color, YColorOp op);
    virtual void FillRoundRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                    int32_t radius, YColor color, YColorOp op);
    virtual void Circle(int32_t x, int32_t y, int32_t radius, YColor color, YColorOp op);
    virtual void FillCircle(int32_t x, int32_t y, int32_t radius, YColor color, YColorOp op);
    virtual void PolyLine(const YPointList& points, YColor color, YColorOp op);
    virtual void FillPolygon(const YPointList& points, YColor color, YColorOp op);

    virtual YColor GetPixel(const YPoint& point);
    // Stores the colour unblended.
    virtual void SetPixel(const YPoint& point, YColor color);

    // Composites drawn through the operations above, so they work on any drawer
    // (drawer/YDrawerComposites.cpp, drawer/YDrawerGradient.cpp).
    // The drawing operation of the fill (Stretch: StretchBlt, HPattern: StretchBltV, VPattern:
    // StretchBltH, Pattern: PatBlt); nothing for a missing or empty bitmap. Any other fill throws
    // "Invalid bitmap layout flags specified for processing.".
    void DrawBitmapWithFill(const YRect& destination, YBitmap* bitmap, const YRect& source,
                            YBitmapFill fill, int32_t alpha, YColorOp op);
    // Nine parts: edges cy high at top and bottom (topBottomFill) and, when cx > 0 too, the four
    // corners unscaled; edges cx wide left and right (leftRightFill); the centre (centreFill).
    // A source of the destination's size is one BitBlt.
    void DrawBitmapWithCorners(const YRect& destination, YBitmap* bitmap, const YRect& source,
                               YSize corners, YBitmapFill centreFill, YBitmapFill topBottomFill,
                               YBitmapFill leftRightFill, int32_t alpha, YColorOp op);
    // Two gradients meeting in the middle: first to second, then second to first; direction 2
    // splits the rows, any other the columns.
    void FillRectangleDoubleGradient(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor first,
                                     YColor second, int32_t direction, YColorOp op);
    // The graph editors' selection: the standard colour at about a fifth of its alpha, outlined
    // opaque; the corners may come in any order.
    void DrawSelectionRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YStdColor index);
    // MoveToD to the first point, LineToD to each next; nothing for fewer than two points.
    void PolyLineD(const YList<YPointD>& points, YColor color, YColorOp op);

private:
    // The inner drawer, or "Service <operation> is not implemented." when there is none.
    YDrawer& Inner(const char* operation) const;
    // Coordinates of this drawer in the inner drawer's coordinates.
    int32_t X(int32_t x) const noexcept;
    int32_t Y(int32_t y) const noexcept;

    YDrawer* m_inner = nullptr;
    int32_t m_xOffset = 0;
    int32_t m_yOffset = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
