#pragma once
// YDrawerClipGuard: narrows a drawer's clip rectangle for a block of drawing and restores the
// previous one when the block ends, also by an exception.
#include "core/YRect.h"
#include "drawer/YDrawer.h"

class YDrawerClipGuard {
public:
    // Sets clip, or with intersect its common part with the current clip (which may be empty).
    YDrawerClipGuard(YDrawer& drawer, const YRect& clip, bool intersect)
        : m_drawer(drawer), m_saved(drawer.GetClipRect())
    {
        drawer.SetClipRect(intersect ? YRect::Intersect(clip, m_saved) : clip);
    }
    YDrawerClipGuard(const YDrawerClipGuard&) = delete;
    YDrawerClipGuard& operator=(const YDrawerClipGuard&) = delete;
    ~YDrawerClipGuard() { m_drawer.SetClipRect(m_saved); }

private:
    YDrawer& m_drawer;
    YRect m_saved;
};
