#pragma once
// YSysBitmap: a bitmap of the platform held for a YBitmap (the memory the window backend shows or
// blends), with its size and its own inclusive clip rectangle.
#include "core/YObject.h"
#include "core/YRect.h"
#include "platform/YPlatformBitmap.h"

#include <cstdint>

class YSysBitmap : public YObject {
public:
    // Wraps a platform bitmap (null gives an empty one); an owned bitmap is released with this.
    YSysBitmap(YPlatformBitmap* bitmap, bool owned) noexcept;
    YSysBitmap(const YSysBitmap&) = delete;
    YSysBitmap& operator=(const YSysBitmap&) = delete;
    ~YSysBitmap() override;

    YPlatformBitmap* GetHandle() const noexcept { return m_bitmap; }
    uint8_t* GetBits() const noexcept { return m_bitmap ? m_bitmap->bits : nullptr; }
    int32_t GetWidth() const noexcept { return m_width; }
    int32_t GetHeight() const noexcept { return m_height; }

    // The clip rectangle starts as the whole area and is stored as given.
    const YRect& GetClipRect() const noexcept { return m_clip; }
    void SetClipRect(const YRect& clip) noexcept { m_clip = clip; }

private:
    YPlatformBitmap* m_bitmap;
    bool m_owned;
    int32_t m_width;
    int32_t m_height;
    YRect m_clip;
};
