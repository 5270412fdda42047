// Visibility, enabling and collapsing of controls, and the repaint path: requests mark areas
// dirty with the renderer and ask the window system for a paint; the paint pass pushes the dirty
// areas down the tree and lets every control redraw its part.
#include "ui/YControl.h"

#include "core/YSystemEvent.h"
#include "drawer/YRenderer.h"
#include "ui/YStyle.h"
#include "ui/YWindowSystem.h"

#include <algorithm>

namespace {

// Null without a style; callers then skip marking or drawing.
YRenderer* RendererOf(const YControl* control)
{
    YStyle* style = control->GetStyle();
    return style ? style->GetRenderer() : nullptr;
}

// The bounding box of two inclusive rectangles. Callers keep empty ones out, as their coordinates
// would count too.
YRect Union(const YRect& a, const YRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

} // namespace

// ---- visibility, enabling, collapsing ----

void YControl::SetVisible(bool visible)
{
    auto guard = WriteLock();
    // Also ends the recursion when two controls are linked to each other, because the flag is set
    // before the linked control is called.
    if (GetFlag(YControlFlag::Visible) == visible)
        return;
    // Read before the flag changes, so that the hidden notice goes only to a control that was on
    // display until now.
    const bool wasDisplayed = IsDisplayed();
    SetFlag(YControlFlag::Visible, visible);
    if (wasDisplayed && !visible)
        NotifyHidden();
    if (m_linkedControl)
        m_linkedControl->SetVisible(visible);
    if (!IsWindowCreated())
        return;
    // A hidden control cannot keep the keyboard.
    if (!visible && ContainsFocus())
        FocusNext();
    // A child's area is repainted through its parent, because InvalidateRect on a control that is
    // no longer displayed returns at once. A layout-managed child can shift its neighbours, so
    // there the parent's layout is updated instead.
    if (!m_parent) {
        Invalidate();
    } else if (m_parent->IsDisplayed()) {
        if (GetFlag(YControlFlag::LayoutManaged))
            m_parent->UpdateLayout();
        else
            m_parent->InvalidateRect(GetRectInParent());
    }
}

void YControl::NotifyHidden()
{
    auto guard = WriteLock();
    if (YRenderer* renderer = RendererOf(this))
        renderer->ReleaseControl(this);
    YSystemEvent hidden;
    hidden.kind = YSystemEvent::Hidden;
    DispatchEvent(hidden);
    // Children with their own Visible flag off are skipped with their subtrees: they were not on
    // display before either.
    for (int i = 0; i < m_children.GetCount(); ++i)
        if (m_children[i]->GetFlag(YControlFlag::Visible))
            m_children[i]->NotifyHidden();
}

void YControl::SetEnabled(bool enabled)
{
    auto guard = WriteLock();
    if (GetFlag(YControlFlag::Enabled) == enabled)
        return;
    SetFlag(YControlFlag::Enabled, enabled);
    Invalidate();
    if (m_linkedControl)
        m_linkedControl->SetEnabled(enabled);
    if (!enabled && ContainsFocus())
        FocusNext();
}

void YControl::SetCollapsed(bool collapsed)
{
    auto guard = WriteLock();
    if (GetFlag(YControlFlag::Collapsed) == collapsed)
        return;
    // Taken before the flag flips, since OnWindowResized needs the old size beside the new one.
    const YSize before = GetEffectiveSize();
    SetFlag(YControlFlag::Collapsed, collapsed);
    OnCollapsedChanged();
    if (!IsWindowCreated())
        return;
    YSystemEvent changed;
    changed.kind = YSystemEvent::CollapseChanged;
    DispatchEvent(changed);
    // Inside a parent the new size can move siblings, so the parent is arranged and repainted as a
    // whole. Only a control without a parent goes on to resize its native window.
    if (m_parent) {
        m_parent->ArrangeTree();
        m_parent->Invalidate();
        return;
    }
    UpdateLayout();
    if (GetFlag(YControlFlag::NativeWindow)) {
        const YSize after = GetEffectiveSize();
        if (YWindowSystem* system = WindowSystem())
            system->SetNativeSize(this, after);
        OnWindowResized(before, after);
    }
}

void YControl::ToggleCollapsed()
{
    SetCollapsed(!GetFlag(YControlFlag::Collapsed));
}

// ---- repaint requests ----

bool YControl::MarkDirty(const YRect& rect)
{
    // False means that nothing was marked, and InvalidateRect then does not ask the window system
    // for a paint.
    if (rect.IsEmpty() || m_topWindow->GetFlag(YControlFlag::Frozen))
        return false;
    YRenderer* renderer = RendererOf(this);
    return renderer && renderer->InvalidateRect(this, &rect);
}

void YControl::Invalidate()
{
    auto guard = ReadLock();
    InvalidateRect(m_visibleRect);
}

void YControl::InvalidateRect(const YRect& rect)
{
    auto guard = ReadLock();
    if (!IsWindowCreated() || m_topWindow->GetFlag(YControlFlag::Frozen) || !IsDisplayed())
        return;
    // The area is relative to the control, with inclusive edges. With m_origin {100,50}, {0,0,9,9}
    // goes to the window system as {100,50,110,60}.
    const YRect area = YRect::Intersect(rect, m_visibleRect);
    if (!MarkDirty(area))
        return;
    // The window system takes right and bottom exclusive.
    const YRect native{m_origin.x + area.left, m_origin.y + area.top, m_origin.x + area.right + 1,
                       m_origin.y + area.bottom + 1};
    if (YWindowSystem* system = WindowSystem())
        system->InvalidateNative(this, native, true);
}

void YControl::InvalidateAndUpdate()
{
    Invalidate();
    UpdateWindow();
}

void YControl::UpdateWindow()
{
    if (!IsWindowCreated())
        return;
    if (YWindowSystem* system = WindowSystem())
        system->UpdateNative(this);
}

void YControl::RepaintAll()
{
    auto guard = ReadLock();
    // Marks the full effective area with the renderer but requests no native paint, so it shows
    // only when a paint comes from elsewhere. A 200 x 100 control marks {0,0,199,99}.
    MarkDirty({0, 0, GetEffectiveWidth() - 1, GetEffectiveHeight() - 1});
}

void YControl::PreparePaint(const YRect* area)
{
    auto guard = ReadLock();
    // Pending areas stay stored while the window is frozen; PaintTree draws the whole visible
    // rectangle in that state.
    if (m_topWindow->GetFlag(YControlFlag::Frozen))
        return;
    YRect paint;
    bool now;
    {
        // Taken and emptied at once: a request arriving meanwhile waits for the next pass.
        std::lock_guard lock(GetPaintLock());
        paint = m_pendingPaintRect;
        now = m_dirty != 0;
        m_pendingPaintRect = YRect();
        m_dirty = 0;
    }
    // A given area means the parent repaints beneath this control, so it must draw even without a
    // request of its own. Pending {0,0,9,9} with area {5,5,19,19} gives {0,0,19,19}.
    if (area) {
        now = true;
        if (paint.IsEmpty())
            paint = *area;
        else if (!area->IsEmpty())
            paint = Union(paint, *area);
    }
    m_paintRect = paint;
    m_paintNow = now;
    // Runs even when paint is empty, because a child may have a pending area of its own.
    for (int i = 0; i < m_children.GetCount(); ++i) {
        YControl* child = m_children[i];
        // Requests of a child that is not displayed are dropped; SetVisible asks for its area
        // again when it is shown.
        if (!child->IsDisplayed()) {
            {
                std::lock_guard lock(GetPaintLock());
                child->m_pendingPaintRect = YRect();
                child->m_dirty = 0;
            }
            child->m_paintNow = 0;
            continue;
        }
        const YRect inParent = child->GetRectInParent();
        YRect common = YRect::Intersect(paint, inParent);
        if (common.IsEmpty()) {
            child->PreparePaint(nullptr);
        } else {
            // Moves the overlap into the child's coordinates: for a child at {30,20},
            // {30,20,49,39} becomes {0,0,19,19}.
            const YPoint at = child->GetPositionInParent();
            common = {common.left - at.x, common.top - at.y, common.right - at.x,
                      common.bottom - at.y};
            child->PreparePaint(&common);
        }
    }
}

// Relies on PreparePaint having run first, which sets m_paintRect and m_paintNow; they are not
// cleared here. Each control is drawn before its children, so the children end up on top.
void YControl::PaintTree()
{
    auto guard = ReadLock();
    if (!IsDisplayed())
        return;
    if (YRenderer* renderer = RendererOf(this)) {
        if (m_topWindow->GetFlag(YControlFlag::Frozen)) {
            if (!m_visibleRect.IsEmpty())
                renderer->Paint(this, &m_visibleRect);
        } else if (m_paintNow) {
            const YRect area = YRect::Intersect(m_paintRect, m_visibleRect);
            if (!area.IsEmpty())
                renderer->Paint(this, &area);
        }
    }
    // Children are visited even if this control drew nothing, since each has its own m_paintNow.
    for (int i = 0; i < m_children.GetCount(); ++i)
        m_children[i]->PaintTree();
    // Called once the whole subtree is done, whether or not this control itself was drawn.
    m_paintedCallback.Call(YOnNotifyParams{nullptr, this});
}
