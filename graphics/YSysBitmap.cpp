/*
 * Wraps a device-layer bitmap with its size and clip, and moves pixels between plain memory and
 * DIB sections. The creating functions pass through CreateSection with a negative height, which
 * asks for top-down rows, and the copying ones then fill the bits they got back. YGetBitmapBits
 * goes the other way and returns a block that frees itself through YMemoryBlockDeleter.
 */
#include "graphics/YSysBitmap.h"

#include "core/YMemory.h"

#include <cstring>

YSysBitmap::YSysBitmap(YGdiHandle bitmap, bool owned) : YGDIObject(bitmap, owned)
{
    YGdiBitmapData data{};
    if (bitmap != YGdiHandle::None && YGdi::GetObject(bitmap, data)) {
        m_width = data.width;
        m_height = data.height;
        m_bits = static_cast<uint8_t*>(data.bits);
    }
    // Inclusive, so a 16 by 16 bitmap gives 0, 0, 15, 15. Without a readable bitmap the size stays
    // 0 and the clip is 0, 0, -1, -1, which is empty.
    m_clip = {0, 0, m_width - 1, m_height - 1};
}

YWin32DC YSysBitmap::CreateDC()
{
    YWin32DC dc;
    dc.CreateCompatibleWithDesktop();
    dc.Select(*this);
    if (m_clip != YRect{0, 0, m_width - 1, m_height - 1}) {
        try {
            YWin32Region region(m_clip.left, m_clip.top, m_clip.right, m_clip.bottom, true);
            dc.SelectClipRegion(region);
        } catch (...) {
            // The caller never receives this context, so the bitmap has to be deselected here;
            // otherwise its record would keep the previous handle of a context that is gone.
            dc.Deselect(*this);
            throw;
        }
    }
    return dc;
}

namespace {

YGdiBitmapInfo TopDownInfo(int32_t width, int32_t height, int32_t bitCount)
{
    YGdiBitmapInfo info;
    info.width = width;
    info.height = -height;
    info.bitCount = uint16_t(bitCount);
    return info;
}

// A section of width x height at bitCount bits; None unless the handle and the bits were had.
YGdiHandle CreateSection(const YGdiBitmapInfo& info, void** bits)
{
    if (info.height == INT32_MIN)
        return YGdiHandle::None;
    void* memory = nullptr;
    YGdiHandle section = YGdi::CreateDIBSection(YGdiHandle::None, info, YGdi::kDibRgbColors, &memory);
    // A handle without memory is deleted here, because the caller sees only None and could not
    // free it.
    if (section != YGdiHandle::None && !memory) {
        YGdi::DeleteObject(section);
        section = YGdiHandle::None;
    }
    *bits = memory;
    return section;
}

// The row length of a section as the device layer keeps it.
size_t SectionStride(YGdiHandle section)
{
    YGdiBitmapData data{};
    YGdi::GetObject(section, data);
    return size_t(data.widthBytes);
}

} // namespace

YGdiHandle YCreateDIBSection32(int32_t width, int32_t height, void** bits)
{
    return CreateSection(TopDownInfo(width, height, 32), bits);
}

YGdiHandle YCreateDIBSection32Copy(int32_t width, int32_t height, const void* pixels,
                                   int32_t bytesPerPixel)
{
    if (bytesPerPixel != 4)
        return YGdiHandle::None;
    void* bits = nullptr;
    YGdiHandle section = YCreateDIBSection32(width, height, &bits);
    // One copy does for all rows: at 4 bytes a pixel a row is already a multiple of 4 and has no
    // padding.
    if (section != YGdiHandle::None)
        std::memcpy(bits, pixels, size_t(4) * size_t(width) * size_t(height));
    return section;
}

YGdiHandle YCreateDIBSection8(int32_t width, int32_t height, void** bits, const YColor* palette)
{
    YGdiBitmapInfo info = TopDownInfo(width, height, 8);
    info.colorsUsed = 256;
    static_assert(sizeof info.colors == 256 * sizeof(YColor), "palette entries are 4 bytes");
    // Reads all 256 entries, so palette must point to a full table.
    std::memcpy(info.colors, palette, sizeof info.colors);
    return CreateSection(info, bits);
}

YGdiHandle YCreateDIBSection8Copy(int32_t width, int32_t height, const uint8_t* indices,
                                  const YColor* palette)
{
    void* bits = nullptr;
    YGdiHandle section = YCreateDIBSection8(width, height, &bits, palette);
    if (section == YGdiHandle::None)
        return section;
    // Rows go at the section's own row length, whatever padding it keeps.
    size_t stride = SectionStride(section);
    // With width 5 and a stride of 8, row 2 is read at offset 10 and written at 16.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(bits) + size_t(y) * stride,
                    indices + size_t(y) * size_t(width), size_t(width));
    return section;
}

void YMemoryBlockDeleter::operator()(uint8_t* block) const noexcept
{
    if (block)
        YReleaseMemory(block);
}

YBitmapBits YGetBitmapBits(YGdiHandle bitmap, int32_t& width, int32_t& height, int32_t& stride,
                           int32_t bytesPerPixel)
{
    YGdiBitmapData data{};
    if ((bytesPerPixel != 4 && bytesPerPixel != 1) || !YGdi::GetObject(bitmap, data) ||
        data.width < 1 || data.height < 1)
        return nullptr;
    width = data.width;
    height = data.height;
    // Rounds up to a multiple of 4: width 5 gives 8 at one byte a pixel and 20 at four. The three
    // outputs stay set even if null is returned further down.
    stride = int32_t((int64_t(bytesPerPixel) * width + 3) / 4 * 4);
    YBitmapBits bits(static_cast<uint8_t*>(YAllocateMemory(size_t(stride) * size_t(height))));
    YGdiHandle screen = YGdi::GetDC(YGdiWindow::Screen);
    if (screen == YGdiHandle::None)
        return nullptr;
    YGdiBitmapInfo info = TopDownInfo(width, height, 8 * bytesPerPixel);
    int rows = YGdi::GetDIBits(screen, bitmap, 0, uint32_t(height), bits.get(), info,
                               YGdi::kDibRgbColors);
    // Given back before the result is tested, so a failed read does not leak the screen context.
    YGdi::ReleaseDC(YGdiWindow::Screen, screen);
    if (rows == 0)
        return nullptr;
    return bits;
}
