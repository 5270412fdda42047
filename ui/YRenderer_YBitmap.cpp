#include "ui/YRenderer_YBitmap.h"

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "ui/YControl.h"
#include "ui/YDrawerUsingStyle.h"
#include "ui/YStyle.h"
#include "ui/YWindowSystem.h"
#include "ui/YWindows.h"

#include <algorithm>
#include <memory>

namespace {

constexpr YColor kOpaqueBlack{0, 0, 0, 255};

// The dirty-area rule of one control (under its window's paint lock): false when rect adds
// nothing.
bool Accumulate(YControl* control, const YRect& rect)
{
    YRect dirty = control->GetPendingPaintRect();
    if (rect.left >= dirty.left && rect.top >= dirty.top && dirty.right >= rect.right &&
        dirty.bottom >= rect.bottom)
        return false;
    if (dirty.IsEmpty())
        dirty = rect;
    else if (!rect.IsEmpty())
        dirty = {std::min(dirty.left, rect.left), std::min(dirty.top, rect.top),
                 std::max(dirty.right, rect.right), std::max(dirty.bottom, rect.bottom)};
    control->SetPendingPaint(dirty, true);
    return true;
}

// The nearest ancestor that draws itself, and the control's position in it (offset starts as
// the control's own position in its parent).
YControl* DrawingAncestor(YControl* control, YPoint& offset)
{
    offset = control->GetPositionInParent();
    for (YControl* ancestor = control->GetParent(); ancestor; ancestor = ancestor->GetParent()) {
        if (ancestor->GetControlType() != YControlType::Empty)
            return ancestor;
        YPoint at = ancestor->GetPositionInParent();
        offset.x += at.x;
        offset.y += at.y;
    }
    return nullptr;
}

// Sets every pixel of the bitmap outside the inner rectangle (which lies inside the bitmap, or
// is empty) to the colour; an alpha change drops the cached alpha copy as a full fill would.
void FillOutside(YBitmap& bitmap, const YRect& inner, YColor colour)
{
    const int32_t right = bitmap.GetWidth() - 1, bottom = bitmap.GetHeight() - 1;
    if (inner.IsEmpty()) {
        bitmap.FillSolid(0, 0, right, bottom, colour);
    } else {
        bitmap.FillSolid(0, 0, right, inner.top - 1, colour);
        bitmap.FillSolid(0, inner.bottom + 1, right, bottom, colour);
        bitmap.FillSolid(0, inner.top, inner.left - 1, inner.bottom, colour);
        bitmap.FillSolid(inner.right + 1, inner.top, right, inner.bottom, colour);
    }
    bitmap.ReleaseAlphaSysBitmap();
}

YRect Moved(const YRect& rect, int dx, int dy)
{
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

} // namespace

void YRenderer_YBitmap::Attach(YWindows* windows)
{
    m_windows = windows;
}

YStyle* YRenderer_YBitmap::StyleFor(YControl* control) const
{
    if (YStyle* own = control->GetTopWindow()->GetOwnStyle())
        return own;
    return m_windows ? m_windows->GetDefaultStyle() : nullptr;
}

bool YRenderer_YBitmap::InvalidateRect(YControl* control, const YRect* rect)
{
    if (!control || !rect)
        return false;
    // Everything that takes the window lock is read before the leaf lock is taken.
    const bool drawsItself = control->GetControlType() != YControlType::Empty;
    YControl* ancestor = nullptr;
    YRect moved;
    if (!drawsItself) {
        YPoint offset;
        ancestor = DrawingAncestor(control, offset);
        if (ancestor)
            moved = YRect::Intersect(Moved(*rect, offset.x, offset.y), ancestor->GetVisibleRect());
    }
    std::lock_guard lock(control->GetPaintLock());
    if (!Accumulate(control, *rect))
        return false;
    if (ancestor)
        Accumulate(ancestor, moved);
    return true;
}

YBitmap* YRenderer_YBitmap::FindControlBitmap(YControl* control)
{
    auto& slots = control->GetTaggedSlots();
    int index = slots.Find(kBitmapTag);
    return index < 0 ? nullptr : dynamic_cast<YBitmap*>(slots[index].slot.Get());
}

void YRenderer_YBitmap::Paint(YControl* control, const YRect* rect)
{
    if (!control || control->GetControlType() == YControlType::Empty)
        return;
    const YSize size = control->GetEffectiveSize();
    YBitmap* bitmap = FindControlBitmap(control);
    bool fresh = false;
    if (!bitmap) {
        auto made = std::make_unique<YBitmap>();
        YDrawerToYBitmap::CreateBitmap(*made, size);
        if (control->GetTaggedSlots().Insert(kBitmapTag, YObjectSlot::kOwned, made.get()) < 0)
            return;  // no slot left: the control cannot keep a picture
        bitmap = made.release();
        fresh = true;
    } else {
        // Another size starts from zero pixels; the same size keeps what was drawn.
        YDrawerToYBitmap::CreateBitmap(*bitmap, size);
    }
    const YRect area = rect ? *rect : YRect{0, 0, size.width - 1, size.height - 1};
    bitmap->SetClipRect(area);

    // The background: the ancestor's pixels under the area, or black for a parentless control
    // other than a window; nothing when the frame paints over all of it anyway.
    const bool hidden = control->FrameHidesBackground(area);
    YBitmap* source = nullptr;
    YRect copied;  // what the ancestor's copy covers, empty when nothing
    YPoint from;
    if (control->GetParent() && !hidden) {
        YPoint offset;
        YControl* ancestor = DrawingAncestor(control, offset);
        // An ancestor never painted (or released while hidden) has no background to give.
        source = ancestor ? FindControlBitmap(ancestor) : nullptr;
        if (source) {
            copied = area;
            from = {offset.x + area.left, offset.y + area.top};
            if (bitmap->IsPaletted() || bitmap->ClipBlitRect(copied, *source, from))
                copied = YRect();
        }
    }
    if (fresh) {
        // A new bitmap is black wherever the copy below does not reach: on fresh memory every
        // pixel is written once (a reused block was zeroed first), and the picture is the same
        // as a full black fill followed by the copy.
        bitmap->ResetClipRect();
        const YRect whole{0, 0, size.width - 1, size.height - 1};
        FillOutside(*bitmap, hidden ? YRect::Intersect(area, whole) : copied, kOpaqueBlack);
        bitmap->SetClipRect(area);
    }
    if (source && !copied.IsEmpty())
        bitmap->CopyRect(copied.left, copied.top, copied.right, copied.bottom, *source, from.x,
                         from.y);
    else if (!hidden && !control->GetParent() &&
             control->GetControlType() != YControlType::Window && m_clearBackground)
        bitmap->FillSolid(area.left, area.top, area.right, area.bottom, kOpaqueBlack);

    {
        YDrawerUsingStyle<YDrawerToYBitmap> drawer(control, StyleFor(control));
        drawer.SetTarget(bitmap);
        drawer.SetSystemShapes(m_systemShapes);
        struct ClipReset {
            YBitmap* bitmap;
            ~ClipReset() { bitmap->ResetClipRect(); }
        } reset{bitmap};
        bitmap->SetClipRect(area);
        control->DrawFrame(drawer);
        if (!control->GetFlag(YControlFlag::Collapsed))
            control->Paint(drawer);
    }

    YWindowSystem* system = m_windows ? m_windows->GetWindowSystem() : nullptr;
    YDrawer* window = system ? system->GetWindowDrawer(control->GetTopWindow()) : nullptr;
    if (!window)
        return;
    const YPoint origin = control->GetOrigin();
    const YRect target = Moved(area, origin.x, origin.y);
    window->BitBlt(target.left, target.top, target.right, target.bottom, bitmap, area.left,
                   area.top, 255, YColorOp::Copy);
}

YDrawer* YRenderer_YBitmap::CreateDrawer(YControl* control)
{
    return new YDrawerUsingStyle<YDrawerToYBitmap>(control,
                                                   control ? StyleFor(control) : nullptr);
}

void YRenderer_YBitmap::ReleaseDrawer(YControl*, YDrawer* drawer)
{
    delete drawer;
}

void YRenderer_YBitmap::UpdateBitmap(YBitmap* bitmap)
{
    if (bitmap)
        YDrawerToYBitmap::UpdateBitmap(*bitmap);
}

void YRenderer_YBitmap::CreateBitmap(YBitmap* bitmap, int width, int height)
{
    if (bitmap)
        YDrawerToYBitmap::CreateBitmap(*bitmap, {width, height});
}

void YRenderer_YBitmap::DropControlBitmap(YControl* control)
{
    if (!control)
        return;
    auto& slots = control->GetTaggedSlots();
    int index = slots.Find(kBitmapTag);
    if (index >= 0)
        slots[index].Free();
}

void YRenderer_YBitmap::ReleaseControl(YControl* control)
{
    DropControlBitmap(control);
}
