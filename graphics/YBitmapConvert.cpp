// YBitmap's conversions to alpha masks and from device-layer bitmaps and icons.
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"

#include <algorithm>

void YBitmap::ToAlphaMask(YAlphaMask& mask) const
{
    mask.Create(m_width, m_height);
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x)
            mask.SetCoverage(x, y, GetColor(x, y).A);
}

bool YBitmap::LoadFromHBITMAP(const YGDIPreObject& bitmap)
{
    Free();
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    YBitmapBits bits = YGetBitmapBits(bitmap.GetHandle(), width, height, stride, 4);
    if (!bits)
        return false;
    // At 4 bytes per pixel the rows have no padding: the buffer is the pixel block as it is.
    m_block = bits.release();
    m_width = width;
    m_height = height;
    const YColor* pixels = GetPixels();
    size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i)
        if (pixels[i].A != 0)
            return true;
    // A bitmap without alpha.
    SetAlpha(255);
    return true;
}

bool YBitmap::LoadFromIcon(YGdiHandle icon)
{
    Free();
    YGdiIconInfo info;
    if (!YGdi::GetIconInfo(icon, info))
        return false;
    // Each of the icon's two bitmaps is deleted once, by its wrapper, whatever happens below.
    YGDIObject mask(info.mask, true);
    {
        YSysBitmap color(info.color, true);
        if (!LoadFromHBITMAP(color))
            return false;
    }
    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    int32_t maskStride = 0;
    YBitmapBits maskBits = YGetBitmapBits(mask.GetHandle(), maskWidth, maskHeight, maskStride, 1);
    if (maskBits) {
        YColor* pixels = GetPixels();
        int32_t rows = std::min(m_height, maskHeight);
        int32_t columns = std::min(m_width, maskWidth);
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < columns; ++x)
                if (maskBits[size_t(y) * size_t(maskStride) + size_t(x)] != 0)
                    pixels[size_t(y) * size_t(m_width) + size_t(x)].A = 0;
    }
    return true;
}
