#pragma once
// YWin32DC: owner of a device context, and the drawing and blitting done through it. Rectangles
// are inclusive and reach the device layer with right + 1 and bottom + 1; a failing drawing call
// throws "GDI operation error." (code 768).
#include "graphics/YGDIObject.h"

#include <cstdint>

class YWin32Region;

class YWin32DC : public YGDIPreObject {
public:
    // Wraps an existing context (None: uninitialised); an owned one is deleted at the end.
    explicit YWin32DC(YGdiHandle dc = YGdiHandle::None, bool owned = false);
    // Copies share the record.
    YWin32DC(const YWin32DC& other) noexcept;
    YWin32DC& operator=(const YWin32DC& other) noexcept;
    ~YWin32DC() override;

    // These three drop the current context as the destructor does, then open a new owned one;
    // failures throw with code 0.
    void CreateCompatibleWithDesktop();
    void CreateCompatible(const YWin32DC& other);
    void FromWindow(YGdiWindow window);

    // Selects a bitmap, pen or brush; the object's record remembers what it replaced, and that
    // record is the result.
    YGDIHandleRecord* Select(YGDIPreObject& object);
    // Selects back what the object replaced, when it replaced something.
    void Deselect(YGDIPreObject& object);
    void SelectClipRegion(YWin32Region& region);

    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void DrawFocusRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width,
                   int32_t height);
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void Polygon(const YGdiPoint* points, int count);

    // Sizes, not inclusive corners, as the device layer takes them.
    void BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const YWin32DC& source,
                int32_t sourceX, int32_t sourceY, uint32_t rop);
    void StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, const YWin32DC& source,
                    int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                    uint32_t rop);

    // Source-over blend of the inclusive source rectangle onto the inclusive destination
    // (stretched when the sizes differ); with perPixelAlpha the source must be premultiplied.
    // An empty destination makes no call.
    void AlphaBlend(int32_t left, int32_t top, int32_t right, int32_t bottom,
                    const YWin32DC& source, int32_t sourceLeft, int32_t sourceTop,
                    int32_t sourceRight, int32_t sourceBottom, uint8_t alpha, bool perPixelAlpha);
    // Covers the destination with blends of the source block, the last one in each row or column
    // cut at the destination's edge; an empty source draws nothing. TileRows stretches the block
    // across the destination's width and repeats it downwards, TileColumns stretches it down and
    // repeats it across, Tile repeats it both ways unstretched.
    void TileRows(int32_t left, int32_t top, int32_t right, int32_t bottom, const YWin32DC& source,
                  int32_t sourceLeft, int32_t sourceTop, int32_t sourceRight,
                  int32_t sourceBottom, uint8_t alpha, bool perPixelAlpha);
    void TileColumns(int32_t left, int32_t top, int32_t right, int32_t bottom,
                     const YWin32DC& source, int32_t sourceLeft, int32_t sourceTop,
                     int32_t sourceRight, int32_t sourceBottom, uint8_t alpha, bool perPixelAlpha);
    void Tile(int32_t left, int32_t top, int32_t right, int32_t bottom, const YWin32DC& source,
              int32_t sourceLeft, int32_t sourceTop, int32_t sourceRight, int32_t sourceBottom,
              uint8_t alpha, bool perPixelAlpha);

protected:
    // ReleaseDC for a window's context, DeleteDC otherwise; the result is not checked.
    void Release() noexcept override;

private:
    // Drops the current record and starts a new owned one, its handle still null.
    void Reopen(int32_t kind, YGdiWindow window);
};
