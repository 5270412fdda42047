#pragma once
// YCursor: a mouse cursor of the framework, a 32-bit image with a hot spot and the alpha below
// which its pixels are transparent. YWin32Cursor: the device-layer cursor made from one the first
// time it is shown, kept on the cursor under the tag "W3CD".
#include "core/YObject.h"
#include "core/YTaggedSlots.h"
#include "graphics/YBitmap.h"
#include "platform/YPlatformGDI.h"

#include <cstdint>
#include <memory>

class YCursor : public YObject {
public:
    static constexpr uint32_t kWin32CursorTag = 'W' | '3' << 8 | 'C' << 16 | 'D' << 24;

    YCursor() noexcept = default;
    YCursor(const YCursor&) = delete;
    YCursor& operator=(const YCursor&) = delete;
    ~YCursor() override { Release(); }

    // Clears the tagged slots (deleting the objects they own, the device-layer cursor among them),
    // then deletes the image.
    void Release() noexcept;

    // Null until an image is set.
    YBitmap* GetImage() const noexcept { return m_image.get(); }
    // Release, then takes the image over, so no cursor made from the old image stays.
    void SetImage(std::unique_ptr<YBitmap> image) noexcept;

    int16_t GetHotSpotX() const noexcept { return m_hotSpotX; }
    int16_t GetHotSpotY() const noexcept { return m_hotSpotY; }
    void SetHotSpot(int16_t x, int16_t y) noexcept
    {
        m_hotSpotX = x;
        m_hotSpotY = y;
    }
    // Pixels whose alpha is below it are transparent; 50 unless set.
    uint8_t GetMinimumAlpha() const noexcept { return m_minimumAlpha; }
    void SetMinimumAlpha(uint8_t alpha) noexcept { m_minimumAlpha = alpha; }

    YTaggedSlots<8>& GetTaggedSlots() noexcept { return m_slots; }

private:
    std::unique_ptr<YBitmap> m_image;
    int16_t m_hotSpotX = 0;
    int16_t m_hotSpotY = 0;
    uint8_t m_minimumAlpha = 50;
    YTaggedSlots<8> m_slots;
};

class YWin32Cursor : public YObject {
public:
    // Builds the cursor from the image, hot spot and minimum alpha: a pixel below the minimum
    // alpha is transparent (mask white, colour black), any other shows its colour (mask black).
    // Throws "Could not create system cursor." when the cursor cannot be made.
    explicit YWin32Cursor(const YCursor& cursor);
    YWin32Cursor(const YWin32Cursor&) = delete;
    YWin32Cursor& operator=(const YWin32Cursor&) = delete;
    ~YWin32Cursor() override;

    YGdiHandle GetHandle() const noexcept { return m_handle; }

private:
    YGdiHandle m_handle = YGdiHandle::None;
};

// What the window system shows for a cursor: its device-layer cursor, built and kept under
// kWin32CursorTag (owned) the first time. Null when the cursor's slots are all taken.
YWin32Cursor* YGetWin32Cursor(YCursor& cursor);
