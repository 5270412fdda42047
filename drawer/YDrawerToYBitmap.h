#pragma once
// YDrawerToYBitmap: the drawer into a YBitmap. Each drawing operation hands its work to the raster
// routine made for its colour operation; the clip rectangle and the current points live in the
// target bitmap, so every drawer on one bitmap shares them.
#include "core/YException.h"
#include "drawer/YDrawer.h"
#include "graphics/YBitmap.h"
#include "graphics/YPixelOp.h"

#include <cstdint>
#include <utility>

class YDrawerToYBitmap : public YDrawer {
public:
    explicit YDrawerToYBitmap(YBitmap* target = nullptr) noexcept : m_target(target) {}

    YBitmap* GetTarget() const noexcept { return m_target; }
    void SetTarget(YBitmap* target) noexcept { m_target = target; }
    // Alpha of the text shadow, 0 for none; set by the style-bound drawer.
    uint8_t GetTextShadowAlpha() const noexcept { return m_textShadowAlpha; }
    void SetTextShadowAlpha(uint8_t alpha) noexcept { m_textShadowAlpha = alpha; }
    // Kept for the renderer, which copies its own setting in; shapes are always drawn by the
    // raster routines here.
    uint8_t GetSystemShapes() const noexcept { return m_systemShapes; }
    void SetSystemShapes(uint8_t flag) noexcept { m_systemShapes = flag; }

    // Without a target: size 0, clip 0, 0, -1, -1, nothing drawn, every pixel opaque black.
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    YRect GetClipRect() override;
    // Clamped into the target.
    void SetClipRect(const YRect& clip) override;
    void MoveTo(const YPoint& point) override;
    void MoveToD(const YPointD& point) override;
    // Opaque black outside the clip rectangle.
    YColor GetPixel(const YPoint& point) override;
    // Inside the clip rectangle only.
    void SetPixel(const YPoint& point, YColor color) override;

    // Blits, masks, fills and outlines (drawer/YDrawerToYBitmapBlit.cpp). A missing or empty source
    // draws nothing; a paletted one is read through its palette. Copy blits and Copy or opaque
    // Alphablend fills store the four bytes unblended.
    void PatBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source, int32_t sx1,
                int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha, YColorOp op) override;
    void BitBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source, int32_t sx,
                int32_t sy, int32_t alpha, YColorOp op) override;
    // Not guarded: a mask has nothing to prepare. A missing mask draws nothing.
    void DrawAlphaMask(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YAlphaMask* mask,
                       int32_t sx, int32_t sy, YColor color, YColorOp op) override;
    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor color,
                   YColorOp op) override;
    void FillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor color,
                       YColorOp op) override;

    // Stretched copies (drawer/YDrawerToYBitmapStretch.cpp): the source rectangle's integer
    // corners become the source positions that land on the destination's first and last pixels;
    // StretchBltH repeats the rows sy1 ... sy2 downwards, StretchBltV the columns sx1 ... sx2
    // across. A missing or empty source draws nothing.
    void StretchBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source, int32_t sx1,
                    int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha, YColorOp op) override;
    void StretchBltH(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha,
                     YColorOp op) override;
    void StretchBltV(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha,
                     YColorOp op) override;
    // One FillRectangle of this drawer per column (direction 1) or row (any other), from first
    // to second; only the lines inside the clip rectangle are drawn (drawer/YDrawerGradient.cpp).
    void FillRectangleGradient(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor first,
                               YColor second, int32_t direction, YColorOp op) override;

    // Text (drawer/YDrawerText.cpp): laid out in the box by YTextLayout, each glyph's mask drawn
    // in the colour; a font taller than 10 pixels first gets the shadow when the text-shadow
    // alpha allows one. Only the clip rectangle bounds the pixels.
    void AlignedTextOut(YFont* font, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        const YString& text, int32_t flags, YColor color, YColorOp op) override;

    // Lines and shapes (drawer/YDrawerToYBitmapShapes.cpp). An operation outside Alphablend ...
    // AddAndOverflow draws nothing and moves no current point.
    // The anti-aliased line from the current point, which then moves to point (also when the
    // line is clipped away); nothing when point is the current point.
    void LineTo(const YPoint& point, YColor color, YColorOp op) override;
    void LineToD(const YPointD& point, YColor color, YColorOp op) override;
    // Open: the last point is not joined to the first. An empty list draws nothing.
    void PolyLine(const YPointList& points, YColor color, YColorOp op) override;
    void RoundRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t radius,
                        YColor color, YColorOp op) override;
    void FillRoundRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t radius,
                            YColor color, YColorOp op) override;
    void Circle(int32_t x, int32_t y, int32_t radius, YColor color, YColorOp op) override;
    void FillCircle(int32_t x, int32_t y, int32_t radius, YColor color, YColorOp op) override;
    void FillPolygon(const YPointList& points, YColor color, YColorOp op) override;

    // Class operations on a bitmap, guarded like the drawing operations.
    // (Re)creates the bitmap with direct access.
    static void CreateBitmap(YBitmap& bitmap, YSize size);
    // True when the bitmap is not empty and holds its alpha system bitmap, made here when
    // missing; false when that fails.
    static bool PrepareBitmap(YBitmap& bitmap);
    // Drops the alpha system bitmap of a non-empty bitmap after its pixels changed.
    static void UpdateBitmap(YBitmap& bitmap);

protected:
    // Runs the body of a guarded operation ("YDrawerToYBitmap::BitBlt"): a YException ends the
    // call silently, anything else also goes to the logging hook as "SYSTEM EXCEPTION! <name>".
    // False when the body did not complete.
    template <class Body> static bool Guarded(const char* operation, Body&& body)
    {
        return YCatchAll(operation, std::forward<Body>(body));
    }
    // The blit's alpha travels in the operator's alpha byte; only its low byte counts.
    static YColor BlitAlpha(int32_t alpha) noexcept { return {0, 0, 0, uint8_t(alpha)}; }
    // What the preparation of a blit source comes down to here: pixels to read. The blend runs
    // on the pixels themselves, so no premultiplied copy is made.
    static bool CanBlitFrom(const YBitmap* source) noexcept
    {
        return source && !source->IsEmpty();
    }

private:
    uint8_t m_textShadowAlpha = 0;
    YBitmap* m_target;
    uint8_t m_systemShapes = 0;
};
