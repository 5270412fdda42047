/*
 * Answers size, clip, position and pixel calls from the target bitmap. The clip rectangle and both
 * current positions, whole and double, live in that bitmap, not in the drawer. Without a target,
 * queries return defaults and setters do nothing. The closing three methods work on a bitmap
 * passed in instead: PrepareBitmap makes sure it has an alpha system bitmap, which UpdateBitmap
 * releases again.
 */
#include "drawer/YDrawerToYBitmap.h"

#include "graphics/YBitmap.h"

int32_t YDrawerToYBitmap::GetWidth() { return m_target ? m_target->GetWidth() : 0; }
int32_t YDrawerToYBitmap::GetHeight() { return m_target ? m_target->GetHeight() : 0; }

YRect YDrawerToYBitmap::GetClipRect() { return m_target ? m_target->GetClipRect() : YRect(); }

void YDrawerToYBitmap::SetClipRect(const YRect& clip)
{
    if (m_target)
        m_target->SetClipRect(clip);
}

void YDrawerToYBitmap::MoveTo(const YPoint& point)
{
    if (!m_target)
        return;
    m_target->currentX = point.x;
    m_target->currentY = point.y;
}

void YDrawerToYBitmap::MoveToD(const YPointD& point)
{
    if (!m_target)
        return;
    m_target->currentXD = point.x;
    m_target->currentYD = point.y;
}

YColor YDrawerToYBitmap::GetPixel(const YPoint& point)
{
    // Points outside the clip rectangle read as opaque black, even where the bitmap has a pixel.
    if (!m_target || !m_target->GetClipRect().Contains(point.x, point.y))
        return {0, 0, 0, 255};
    return m_target->GetColor(point.x, point.y);
}

void YDrawerToYBitmap::SetPixel(const YPoint& point, YColor color)
{
    // A paletted bitmap has no 32-bit pixels to store into.
    if (!m_target || m_target->IsPaletted() ||
        !m_target->GetClipRect().Contains(point.x, point.y))
        return;
    m_target->GetPixels()[size_t(point.y) * size_t(m_target->GetWidth()) + size_t(point.x)] =
        color;
}

void YDrawerToYBitmap::CreateBitmap(YBitmap& bitmap, YSize size)
{
    Guarded("YDrawerToYBitmap::CreateBitmap", [&] { bitmap.Create(size, true); });
}

bool YDrawerToYBitmap::PrepareBitmap(YBitmap& bitmap)
{
    bool ready = false;
    Guarded("YDrawerToYBitmap::PrepareBitmap", [&] {
        if (bitmap.IsEmpty())
            return;
        if (!bitmap.GetAlphaSysBitmap())
            bitmap.CreateAlphaSysBitmap();
        // Set as the last step, so an empty bitmap reports false.
        ready = true;
    });
    return ready;
}

void YDrawerToYBitmap::UpdateBitmap(YBitmap& bitmap)
{
    Guarded("YDrawerToYBitmap::UpdateBitmap", [&] {
        if (!bitmap.IsEmpty())
            bitmap.ReleaseAlphaSysBitmap();
    });
}
