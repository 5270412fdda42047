#include "graphics/YSysBitmap.h"

YSysBitmap::YSysBitmap(YPlatformBitmap* bitmap, bool owned) noexcept
    : m_bitmap(bitmap),
      m_owned(owned),
      m_width(bitmap ? bitmap->width : 0),
      m_height(bitmap ? bitmap->height : 0),
      m_clip{0, 0, m_width - 1, m_height - 1}
{
}

YSysBitmap::~YSysBitmap()
{
    if (m_owned)
        YPlatformDeleteBitmap(m_bitmap);
}
