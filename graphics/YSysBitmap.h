#pragma once
// YSysBitmap: a device-layer bitmap (the DIB section of a YBitmap, or an icon's colour bitmap while
// it is read) with its size and its own inclusive clip rectangle; and the functions that make DIB
// sections and read a bitmap's pixels back.
#include "core/YColor.h"
#include "core/YRect.h"
#include "graphics/YGDIObject.h"
#include "graphics/YWin32DC.h"

#include <cstdint>
#include <memory>

class YSysBitmap : public YGDIObject {
public:
    // Wraps a bitmap handle (None gives an empty one) and reads its size.
    YSysBitmap(YGdiHandle bitmap, bool owned);

    int32_t GetWidth() const noexcept { return m_width; }
    int32_t GetHeight() const noexcept { return m_height; }
    // The pixel memory of a DIB section; null for other bitmaps.
    uint8_t* GetBits() const noexcept { return m_bits; }

    // The clip rectangle starts as the whole area and is stored as given.
    const YRect& GetClipRect() const noexcept { return m_clip; }
    void SetClipRect(const YRect& clip) noexcept { m_clip = clip; }

    // A new memory context with this bitmap selected, clipped to the clip rectangle unless that is
    // the whole area. The caller deselects the bitmap before the context goes.
    YWin32DC CreateDC();

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint8_t* m_bits = nullptr;
    YRect m_clip;
};

// Top-down DIB sections. Each returns None unless both the handle and the bits were obtained.
YGdiHandle YCreateDIBSection32(int32_t width, int32_t height, void** bits);
// Copies height rows of (bytesPerPixel * width + 3) / 4 * 4 bytes from pixels.
YGdiHandle YCreateDIBSection32Copy(int32_t width, int32_t height, const void* pixels,
                                   int32_t bytesPerPixel);
// The colour table is the 256 palette entries as they are (B, G, R, A).
YGdiHandle YCreateDIBSection8(int32_t width, int32_t height, void** bits, const YColor* palette);
// Fills the section's rows from index rows of exactly width bytes.
YGdiHandle YCreateDIBSection8Copy(int32_t width, int32_t height, const uint8_t* indices,
                                  const YColor* palette);

// Releases a block of the memory functions (core/YMemory.h).
struct YMemoryBlockDeleter {
    void operator()(uint8_t* block) const noexcept;
};
using YBitmapBits = std::unique_ptr<uint8_t[], YMemoryBlockDeleter>;

// The bitmap's pixels read top-down at bytesPerPixel (4 or 1) bytes each, rows padded to a
// multiple of 4 bytes (stride); null when they cannot be read.
YBitmapBits YGetBitmapBits(YGdiHandle bitmap, int32_t& width, int32_t& height, int32_t& stride,
                           int32_t bytesPerPixel);
