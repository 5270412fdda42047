#pragma once
// YBaseBitmap: what every bitmap-like image shares (YBitmap, the alpha mask): its size, its
// inclusive clip rectangle and the tagged slots on which other parts hang their own objects.
#include "core/YObject.h"
#include "core/YRect.h"
#include "core/YTaggedSlots.h"

#include <cstdint>

class YBaseBitmap : public YObject {
public:
    YBaseBitmap() noexcept = default;
    YBaseBitmap(const YBaseBitmap&) = delete;
    YBaseBitmap& operator=(const YBaseBitmap&) = delete;
    // The slots are cleared, deleting the objects they own.
    ~YBaseBitmap() override = default;

    int32_t GetWidth() const noexcept { return m_width; }
    int32_t GetHeight() const noexcept { return m_height; }
    bool IsEmpty() const noexcept { return m_width < 1 || m_height < 1; }
    // Inclusive; every drawing stays inside it. The empty rectangle is 0, 0, -1, -1.
    const YRect& GetClipRect() const noexcept { return m_clip; }

    YTaggedSlots<8>& GetTaggedSlots() noexcept { return m_slots; }
    const YTaggedSlots<8>& GetTaggedSlots() const noexcept { return m_slots; }

protected:
    int32_t m_width = 0;
    int32_t m_height = 0;
    YRect m_clip;
    YTaggedSlots<8> m_slots;
};
