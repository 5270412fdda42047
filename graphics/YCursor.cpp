/*
 * Turns a cursor image into a device-layer cursor and keeps the result in the tagged slots of its
 * YCursor. A request looks in the slots first and builds only on a miss, splitting the image into
 * a mask and a colour bitmap. Replacing the image empties the slots, so the next request builds
 * again.
 */
#include "graphics/YCursor.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "graphics/YColorOps.h"

void YCursor::Release() noexcept
{
    m_slots.Destroy();
    m_image.reset();
}

void YCursor::SetImage(std::unique_ptr<YBitmap> image) noexcept
{
    Release();
    m_image = std::move(image);
}

YWin32Cursor::YWin32Cursor(const YCursor& cursor)
{
    const YBitmap* image = cursor.GetImage();
    int32_t width = image ? image->GetWidth() : 0;
    // Without an image both sizes are 0 and the pixel loops do not run, so image is not
    // dereferenced.
    int32_t height = image ? image->GetHeight() : 0;

    YGdiHandle screen = YGdi::GetDC(YGdiWindow::Screen);
    YGdiHandle maskDC = YGdi::CreateCompatibleDC(screen);
    YGdiHandle colorDC = YGdi::CreateCompatibleDC(screen);
    YGdiHandle mask = YGdi::CreateCompatibleBitmap(screen, width, height);
    YGdiHandle color = YGdi::CreateCompatibleBitmap(screen, width, height);
    YGdiHandle oldMask = YGdi::SelectObject(maskDC, mask);
    YGdiHandle oldColor = YGdi::SelectObject(colorDC, color);

    uint8_t minimum = cursor.GetMinimumAlpha();
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y) {
            YColor p = image->GetColor(x, y);
            // With the minimum at 50, alpha 49 is transparent and 50 is opaque; nothing lies
            // between.
            bool transparent = p.A < minimum;
            YGdi::SetPixel(maskDC, x, y, transparent ? 0xFFFFFF : 0);
            YGdi::SetPixel(colorDC, x, y, transparent ? 0 : YColorToGDI(p));
        }

    // The old bitmaps go back first, since GDI does not delete a bitmap that is still selected
    // into a context.
    YGdi::SelectObject(maskDC, oldMask);
    YGdi::SelectObject(colorDC, oldColor);
    YGdi::DeleteDC(maskDC);
    YGdi::DeleteDC(colorDC);
    YGdi::ReleaseDC(YGdiWindow::Screen, screen);

    YGdiIconInfo info;
    info.isIcon = false;
    info.hotX = uint32_t(cursor.GetHotSpotX());
    info.hotY = uint32_t(cursor.GetHotSpotY());
    info.mask = mask;
    info.color = color;
    m_handle = YGdi::CreateIconIndirect(info);
    YGdi::DeleteObject(mask);
    YGdi::DeleteObject(color);
    // Tested after the bitmaps are deleted, because the destructor does not run for a constructor
    // that throws.
    if (m_handle == YGdiHandle::None)
        throw YException(YTranslate("Could not create system cursor."));
}

YWin32Cursor::~YWin32Cursor()
{
    if (m_handle != YGdiHandle::None)
        YGdi::DestroyCursor(m_handle);
}

YWin32Cursor* YGetWin32Cursor(YCursor& cursor)
{
    YTaggedSlots<8>& slots = cursor.GetTaggedSlots();
    int index = slots.Find(YCursor::kWin32CursorTag);
    if (index >= 0)
        return static_cast<YWin32Cursor*>(slots[index].slot.Get());
    auto made = std::make_unique<YWin32Cursor>(cursor);
    // made still owns the cursor here, so a failed insert deletes it on return; ownership is let
    // go only once the slot holds it.
    if (slots.Insert(YCursor::kWin32CursorTag, YObjectSlot::kOwned, made.get()) < 0)
        return nullptr;
    return made.release();
}
