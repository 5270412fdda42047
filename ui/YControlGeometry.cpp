// YControl: coordinates, rects, sizes and their propagation, captions and style changes.
#include "ui/YControl.h"
#include "ui/YControlContent.h"

#include "drawer/YRenderer.h"
#include "graphics/YAlphaMask.h"
#include "ui/YCaptionButton.h"
#include "ui/YLayout.h"
#include "ui/YStyle.h"
#include "ui/YWindowSystem.h"
#include "ui/YWindows.h"

#include <algorithm>
#include <limits>

namespace {

// Right and bottom are the last pixels inside: left 0 with width 10 gives right 9, and width 0
// gives right = left - 1. The sums are done in 64 bits and clamped at the end.
YRect Inclusive(int64_t left, int64_t top, int64_t width, int64_t height)
{
    return {YClampInt32(left), YClampInt32(top), YClampInt32(left + width - 1),
            YClampInt32(top + height - 1)};
}

// The offsets are 64-bit so that a caller can negate even the smallest 32-bit position.
YRect Moved(const YRect& rect, int64_t dx, int64_t dy)
{
    return {YClampInt32(rect.left + dx), YClampInt32(rect.top + dy), YClampInt32(rect.right + dx),
            YClampInt32(rect.bottom + dy)};
}

YSize AtLeast(const YSize& size, const YSize& minimum)
{
    return {std::max(size.width, minimum.width), std::max(size.height, minimum.height)};
}

// Scaling truncates, so the inverse is looked for next to pixels² / scale(pixels).
int ToStyleUnits(int pixels, int (YControl::*scale)(int), YControl& control)
{
    // Zero and negative values are not scaled and come back as they are.
    if (pixels <= 0)
        return pixels;
    const int64_t scaled = (control.*scale)(pixels);
    // With a scale of 1.5, 10 pixels scale to 15 and the estimate is (100 + 14) / 15 = 7. Seven
    // units scale to 10 and six only to 9, so 7 stays: the result is the smallest number of units
    // that reaches the pixels.
    int64_t units = scaled > 0 ? (int64_t(pixels) * pixels + scaled - 1) / scaled : pixels;
    // The margin of 8 below the maximum leaves room for the eight upward steps, so units cannot
    // overflow.
    units = std::clamp<int64_t>(units, 1, std::numeric_limits<int32_t>::max() - 8);
    // The division's rounding leaves at most a step or two to either side.
    for (int step = 0; step < 8 && units > 1 && (control.*scale)(int(units - 1)) >= pixels; ++step)
        --units;
    for (int step = 0; step < 8 && (control.*scale)(int(units)) < pixels; ++step)
        ++units;
    return int(units);
}

} // namespace

// ---- fields ----

void YControl::SetSizeField(const YSize& size)
{
    // Stores the value only, as the other field setters here do; unlike SetSize it starts no
    // layout and tells the native window nothing.
    auto guard = WriteLock();
    m_size = size;
}

void YControl::SetMinimalSizeField(const YSize& size)
{
    auto guard = WriteLock();
    m_minimalSize = size;
}

void YControl::SetMinimalClientSizeField(const YSize& size)
{
    auto guard = WriteLock();
    m_minimalClientSize = size;
}

void YControl::SetCollapsedSize(const YSize& size)
{
    auto guard = WriteLock();
    m_collapsedSize = size;
}

void YControl::SetScrollOffset(const YPoint& offset)
{
    auto guard = WriteLock();
    m_scrollOffset = offset;
}

void YControl::SetLayoutRatio(int x, int y)
{
    auto guard = WriteLock();
    m_layoutRatio = {x, y};
}

void YControl::SetLayoutPlacement(int placement)
{
    auto guard = WriteLock();
    m_layoutPlacement = uint8_t(placement);
}

// Order matters, because each layout gets the area the earlier ones left. The trailing layout is
// kept last: adding B to A, T gives A, B, T.
void YControl::AddLayout(YLayout* layout)
{
    auto guard = WriteLock();
    const int count = m_layouts.GetCount();
    if (m_trailingLayout && count > 0 && m_layouts[count - 1] == m_trailingLayout)
        m_layouts.Insert(count - 1, layout);
    else
        m_layouts.Add(layout);
}

// Null, or a layout that is not in the list, leaves the control without a trailing layout.
void YControl::SetTrailingLayout(YLayout* layout)
{
    auto guard = WriteLock();
    m_trailingLayout = nullptr;
    const int count = m_layouts.GetCount();
    for (int i = 0; layout && i < count; ++i) {
        if (m_layouts[i] != layout)
            continue;
        // Moved within the list: nothing is allocated, so the list never lets go of it.
        for (int j = i; j + 1 < count; ++j)
            m_layouts[j] = m_layouts[j + 1];
        m_layouts[count - 1] = layout;
        m_trailingLayout = layout;
        return;
    }
}

// Looks past the trailing layout to the one added last before it; the trailing layout is returned
// only if it stands alone. Null when there are none.
YLayout* YControl::GetLastLayout() const
{
    auto guard = ReadLock();
    const int count = m_layouts.GetCount();
    if (count == 0)
        return nullptr;
    if (count >= 2 && m_layouts[count - 1] == m_trailingLayout)
        return m_layouts[count - 2];
    return m_layouts[count - 1];
}

// The control owns its layouts. Each is taken off the list before it is deleted, so the list does
// not hold a dangling pointer while a destructor runs.
void YControl::DeleteLayouts()
{
    auto guard = WriteLock();
    m_trailingLayout = nullptr;
    while (!m_layouts.IsEmpty()) {
        YLayout* layout = m_layouts[m_layouts.GetCount() - 1];
        m_layouts.Remove(m_layouts.GetCount() - 1);
        delete layout;
    }
}

// ---- coordinates ----

int YControl::GetEffectiveWidth() const
{
    // A collapsed size of 0 means that this axis does not collapse. With a size of 200 by 100 and
    // a collapsed size of 0 by 20 the control measures 200 by 20.
    return GetFlag(YControlFlag::Collapsed) && m_collapsedSize.width != 0 ? m_collapsedSize.width
                                                                         : m_size.width;
}

int YControl::GetEffectiveHeight() const
{
    return GetFlag(YControlFlag::Collapsed) && m_collapsedSize.height != 0 ? m_collapsedSize.height
                                                                          : m_size.height;
}

// Overlay controls and those placed absolutely in a layout use their stored position as it is.
// Others add the scroll offset, and a control outside the layouts also counts from the parent's
// free area: position 10, scroll -30 and a free area starting at 5 give -15.
YPoint YControl::GetPositionInParent() const
{
    auto guard = ReadLock();
    if (GetFlag(YControlFlag::OverlayControl))
        return m_position;
    int64_t x = m_position.x, y = m_position.y;
    if (GetFlag(YControlFlag::LayoutManaged) && GetFlag(YControlFlag::AbsoluteInLayout))
        return m_position;
    x += m_scrollOffset.x;
    y += m_scrollOffset.y;
    if (!GetFlag(YControlFlag::LayoutManaged) && m_parent) {
        x += m_parent->m_freeClientRect.left;
        y += m_parent->m_freeClientRect.top;
    }
    return {YClampInt32(x), YClampInt32(y)};
}

YRect YControl::GetRectInParent() const
{
    auto guard = ReadLock();
    YPoint at = GetPositionInParent();
    return Inclusive(at.x, at.y, GetEffectiveWidth(), GetEffectiveHeight());
}

// Origins are relative to the top window and build on the parent's origin and free area, so the
// parent must be computed first. ArrangeTree keeps that order.
void YControl::ComputeOrigin()
{
    auto guard = WriteLock();
    if (!m_parent) {
        m_origin = {0, 0};
        return;
    }
    YPoint at = GetPositionInParent();
    m_origin = {YClampInt32(int64_t(m_parent->m_origin.x) + at.x),
                YClampInt32(int64_t(m_parent->m_origin.y) + at.y)};
}

// One hidden ancestor is enough to hide the control. The size test looks at this control only, not
// at its ancestors.
bool YControl::IsDisplayed() const
{
    auto guard = ReadLock();
    for (const YControl* control = this; control; control = control->m_parent)
        if (!control->GetFlag(YControlFlag::Visible))
            return false;
    return GetEffectiveWidth() > 0 && GetEffectiveHeight() > 0;
}

YRect YControl::GetContentRect()
{
    auto guard = ReadLock();
    YStyle* style = GetStyle();
    if (!style)
        return m_contentRect;
    // The frame on each side is half of what the style adds across the control.
    int64_t bx = style->AddBorder(this, false, 0) / 2;
    int64_t by = style->AddBorder(this, true, 0) / 2;
    return {YClampInt32(m_contentRect.left + bx), YClampInt32(m_contentRect.top + by),
            YClampInt32(m_contentRect.right - bx), YClampInt32(m_contentRect.bottom - by)};
}

YFont* YControl::GetDrawFont()
{
    auto guard = ReadLock();
    YStyle* style = GetStyle();
    if (!style)
        return nullptr;
    int state = 0;
    GetDrawState(state);
    return style->GetStdFont(m_font, this, state);
}

// Axis 0 takes a width and returns the height that goes with it; axis 1 goes the other way.
// ComputePlasticSize works on the inside of the control, so the border comes off the known extent
// first and that of the other axis is added to the answer.
int YControl::PlasticOtherExtent(int axis, int extent)
{
    auto guard = ReadLock();
    YStyle* style = GetStyle();
    if (!style)
        return ComputePlasticSize(axis, extent);
    int client = style->RemoveBorder(this, axis == 1, extent);
    int other = ComputePlasticSize(axis, client);
    return style->AddBorder(this, axis == 0, other);
}

int YControl::ScaleX(int value)
{
    YStyle* style = GetStyle();
    return style ? style->ScaleX(value) : value;
}

int YControl::ScaleY(int value)
{
    YStyle* style = GetStyle();
    return style ? style->ScaleY(value) : value;
}

int YControl::ToStyleUnitsX(int pixels)
{
    return ToStyleUnits(pixels, &YControl::ScaleX, *this);
}

int YControl::ToStyleUnitsY(int pixels)
{
    return ToStyleUnits(pixels, &YControl::ScaleY, *this);
}

// Returns the start position in the cell from start to end, both inclusive, and replaces extent if
// the control stretches. In a cell from 10 to 109 with border 5 a stretched control starts at 15
// with extent 90 and ends at 104.
int YControl::PlaceOnAxis(int ratio, int border, int start, int end, bool nearEdge, bool farEdge,
                          int& extent)
{
    if (ratio != 0 || GetFlag(YControlFlag::Plastic)) {
        extent = YClampInt32(int64_t(end) - 2 * int64_t(border) - start + 1);
        return YClampInt32(int64_t(start) + border);
    }
    if (nearEdge)
        return YClampInt32(int64_t(start) + border);
    // Centring an extent of 40 in the cell from 10 to 109 gives 10 + 60 / 2 = 40, with 30 pixels
    // free on each side. An extent of 120 gives 10 - 10 = 0, ahead of the cell.
    if (farEdge)
        return YClampInt32(int64_t(end) - extent - border);
    // Centred without the border; a control wider than the cell starts before it.
    return YClampInt32(start + (int64_t(end) - extent - start + 1) / 2);
}

// ---- layout pass ----

void YControl::ComputeClientRects()
{
    auto guard = WriteLock();
    YRect content, client;
    if (YStyle* style = GetStyle()) {
        style->GetClientRects(this, content, client);
    } else {
        content = client = Inclusive(0, 0, GetEffectiveWidth(), GetEffectiveHeight());
    }
    AdjustClientRect(content, client);
    m_contentRect = content;
    m_freeClientRect = client;
    // Keeps the whole client area, while m_freeClientRect shrinks as the layouts take their parts.
    // OnSizeChanged needs both to clip children.
    m_layoutRect = client;
}

void YControl::ComputeLayout()
{
    auto guard = WriteLock();
    ComputeClientRects();
    ComputeOrigin();
    YStyle* style = GetStyle();
    for (YControl* child : m_children) {
        // Collapsed children get their caption size before the layouts run, since
        // GetEffectiveWidth and GetEffectiveHeight report it from then on.
        if (child->GetFlag(YControlFlag::Collapsed) && style) {
            int width = 0, height = 0;
            style->GetCaptionSize(child, width, height);
            child->m_collapsedSize = {width, height};
        }
    }
    // Each layout arranges its controls in the rect it is given and returns what is left for the
    // next. The final rest is where controls outside the layouts are placed.
    YRect rest = m_freeClientRect;
    for (YLayout* layout : m_layouts)
        rest = layout->Arrange(this, rest);
    m_freeClientRect = rest;
    m_contentRect = YRect::Intersect(m_contentRect, rest);
    if (m_overlayControl)
        m_overlayControl->PlaceInRect(m_freeClientRect);
}

void YControl::OnSizeChanged()
{
    auto guard = WriteLock();
    // Done before the style prepares the control, so that the style finds the final set of caption
    // buttons.
    if (m_captionType != YCaptionType::None && (m_captionButtonsShown & kCaptionHelp) &&
        !GetFlag(YControlFlag::UseParentHelp))
        UpdateHelpButtonFlag();
    if (YStyle* style = GetStyle()) {
        style->PrepareControl(this);
        if (YRenderer* renderer = style->GetRenderer())
            renderer->ControlResized(this);
        // Records that the style and renderer may hold data for this control; ReleaseStyleData
        // visits only controls with this flag.
        SetFlag(YControlFlag::StyleData, true);
    }
    ComputeLayout();

    if (!m_parent) {
        m_visibleRect = Inclusive(0, 0, GetEffectiveWidth(), GetEffectiveHeight());
        return;
    }
    // Needs the parent's rects to be final. A child at x = 80 with width 50 in a parent visible
    // from 0 to 99 is visible from 80 to 99, which is stored relative to the child as 0 to 19.
    YRect visible = YRect::Intersect(GetRectInParent(), m_parent->m_visibleRect);
    if (!GetFlag(YControlFlag::OverlayControl)) {
        // A managed child is clipped to the whole client area, because its cell has already been
        // taken out of the free rect; clipping to the free rect would hide it.
        const YRect& area = GetFlag(YControlFlag::LayoutManaged) ? m_parent->m_layoutRect
                                                                 : m_parent->m_freeClientRect;
        visible = YRect::Intersect(visible, area);
    }
    YPoint at = GetPositionInParent();
    m_visibleRect = Moved(visible, -int64_t(at.x), -int64_t(at.y));
}

// Removes the help button if there is nothing to explain: no help of its own and, unless it is a
// Container, none from a visible caption button or child. It only clears the bit and does not set
// it again.
void YControl::UpdateHelpButtonFlag()
{
    auto guard = WriteLock();
    if (!m_help.IsEmpty() || HasHelpContent())
        return;
    if (!GetFlag(YControlFlag::Container)) {
        for (YCaptionButton* button : m_captionButtons)
            if (button->GetFlag(YCaptionButton::Visible) && !button->GetHelp().IsEmpty())
                return;
        for (YControl* child : m_children)
            if (child->GetFlag(YControlFlag::Visible) &&
                (child->GetFlag(YControlFlag::Container) || !child->m_help.IsEmpty()))
                return;
    }
    m_captionButtonsShown = uint8_t(m_captionButtonsShown & ~kCaptionHelp);
}

void YControl::ApplySize(const YSize& size)
{
    auto guard = WriteLock();
    if (size == m_size)
        return;
    const YSize old = m_size;
    // Stored before the native window is told, so if the same size is reported back through
    // SyncFromNativeWindow, ApplySize returns at once.
    m_size = size;
    if (IsTopWindow()) {
        if (IsWindowCreated())
            UpdateLayout();
        if (GetFlag(YControlFlag::NativeWindow)) {
            if (YWindowSystem* system = WindowSystem())
                system->SetNativeSize(this, size);
            OnWindowResized(old, size);
        }
    } else if (IsWindowCreated()) {
        // The size of a managed control affects its siblings' places, so the parent is arranged
        // again, not just this control.
        if (GetFlag(YControlFlag::LayoutManaged) && m_parent) {
            m_parent->ArrangeTree();
            m_parent->Invalidate();
        } else {
            Invalidate();
        }
    }
}

void YControl::SetSize(int width, int height)
{
    auto guard = WriteLock();
    if (YSize{width, height} == m_size)
        return;
    const bool created = IsWindowCreated();
    if (!GetFlag(YControlFlag::Collapsed)) {
        // With the flag cleared, ApplySize stores the size and tells the native window without
        // running a layout; the single UpdateLayout at the end does that once.
        m_topWindow->SetFlag(YControlFlag::WindowCreated, false);
        try {
            ApplySize(AtLeast({width, height}, m_minimalSize));
        } catch (...) {
            // The old value has to come back on failure too, since UpdateLayout and ArrangeTree do
            // nothing while the flag is off.
            m_topWindow->SetFlag(YControlFlag::WindowCreated, created);
            throw;
        }
        m_topWindow->SetFlag(YControlFlag::WindowCreated, created);
    }
    if (created)
        UpdateLayout();
}

void YControl::SyncFromNativeWindow(bool resize)
{
    auto guard = ReadLock();
    YWindowSystem* system = WindowSystem();
    if (!system)
        return;
    YRect rect;
    system->GetNativeRect(rect, this);
    {
        auto write = WriteLock();
        m_position = {rect.left, rect.top};
    }
    if (!resize)
        return;
    // The native rect is inclusive: left 100 and right 299 make a width of 200.
    YSize size{YClampInt32(int64_t(rect.right) + 1 - rect.left),
               YClampInt32(int64_t(rect.bottom) + 1 - rect.top)};
    // While collapsed, the native size is that of the collapsed window. It goes to
    // m_collapsedSize, and m_size keeps the full size for expanding.
    if (GetFlag(YControlFlag::Collapsed)) {
        auto write = WriteLock();
        if (size == m_collapsedSize)
            return;
        m_collapsedSize = size;
    } else {
        ApplySize(AtLeast(size, m_minimalSize));
    }
    UpdateLayout();
}

void YControl::ArrangeTree()
{
    auto guard = WriteLock();
    if (!IsWindowCreated())
        return;
    // The parent comes before its children, as their origins and visible rects are computed from
    // its own. Hidden children are skipped with everything below them.
    OnSizeChanged();
    for (YControl* child : m_children)
        if (child->GetFlag(YControlFlag::Visible))
            child->ArrangeTree();
    SetFlag(YControlFlag::Arranged, true);
}

// Children come first here, the reverse of ArrangeTree, so a control that adapts its size can go
// by sizes its children have already settled. Hidden children take part.
void YControl::ArrangeAdaptive()
{
    auto guard = WriteLock();
    for (YControl* child : m_children)
        child->ArrangeAdaptive();
    if (GetFlag(YControlFlag::AdaptSize))
        AdaptSize();
}

// Does nothing before the window exists or while a pass has the created flag cleared. A top window
// runs the full pass; another control arranges only its own subtree, and only if it is visible.
void YControl::UpdateLayout()
{
    auto guard = WriteLock();
    if (!IsWindowCreated())
        return;
    if (IsTopWindow()) {
        RecomputeLayout();
    } else if (GetFlag(YControlFlag::Visible)) {
        Invalidate();
        ArrangeTree();
    }
}

void YControl::RecomputeLayout()
{
    auto guard = WriteLock();
    YControl* window = m_topWindow;
    bool positionRestored = false;
    // Nested updates of the pass store values only.
    window->SetFlag(YControlFlag::WindowCreated, false);
    try {
        // Saved state is loaded once, ahead of sizes and layout so that they build on the restored
        // values. PositionRestored is reset first, so it tells whether this load brought a
        // position.
        if (GetFlag(YControlFlag::AutoSaveState) && !GetFlag(YControlFlag::StateLoaded)) {
            SetFlag(YControlFlag::PositionRestored, false);
            LoadStateFromFile();
            SetFlag(YControlFlag::StateLoaded, true);
            positionRestored = GetFlag(YControlFlag::PositionRestored);
        }
        if (GetFlag(YControlFlag::Collapsed))
            if (YStyle* style = GetStyle()) {
                int width = 0, height = 0;
                style->GetCaptionSize(this, width, height);
                m_collapsedSize = {width, height};
            }
        BuildTabRing();
        // Runs once per window and before the minimal size is measured, which thus sees the
        // adapted sizes.
        if (!GetFlag(YControlFlag::AdaptivePassDone)) {
            ArrangeAdaptive();
            SetFlag(YControlFlag::AdaptivePassDone, true);
        }
        // Measured once and again after OnStyleChanged clears the flag. The window becomes
        // resizable only in the directions in which its layouts can stretch.
        if (GetFlag(YControlFlag::AutoDetectMinimalSize) &&
            !GetFlag(YControlFlag::MinimalSizeKnown)) {
            ResetSizesFromStyle();
            ComputeMinimalSize();
            SetFlag(YControlFlag::MinimalSizeKnown, true);
            int bits = 0;
            GetLayoutFlags(bits);
            SetFlag(YControlFlag::ResizableH, (bits & kStretchH) != 0);
            SetFlag(YControlFlag::ResizableV, (bits & kStretchV) != 0);
        }
    } catch (...) {
        window->SetFlag(YControlFlag::WindowCreated, true);
        throw;
    }
    // Must be on again here, because ArrangeTree returns at once for a window that is not created.
    window->SetFlag(YControlFlag::WindowCreated, true);

    YWindowSystem* system = WindowSystem();
    if (IsTopWindow() && system && GetFlag(YControlFlag::NativeWindow))
        if (YStyle* style = GetStyle()) {
            YAlphaMask shape;
            style->GetWindowShape(this, shape);
            if (!shape.IsEmpty())
                system->SetWindowRegion(this, shape);
        }
    ArrangeTree();
    // Centring happens on the first pass only, and a position restored from saved state takes
    // precedence over it.
    if (GetFlag(YControlFlag::MoveToScreenCenter)) {
        if (!positionRestored && GetFlag(YControlFlag::NativeWindow))
            CenterOnOwner();
        SetFlag(YControlFlag::MoveToScreenCenter, false);
    }
    if (system && GetFlag(YControlFlag::NativeWindow))
        system->ReservedA(this);
    Invalidate();
    // The layout may have put a different control under a mouse that did not move.
    UpdateCursor();
}

void YControl::ResetSizeFromStyle()
{
    auto guard = WriteLock();
    int width = 0, height = 0;
    if (YStyle* style = GetStyle())
        style->GetDefaultSize(this, width, height);
    m_size = {width, height};
    m_minimalSize = {0, 0};
}

void YControl::ResetSizesFromStyle()
{
    auto guard = WriteLock();
    YStyle* style = GetStyle();
    if (!style)
        return;
    YList<YControl*> pending;  // a stack: the next control of the pre-order walk on top
    pending.Add(this);
    while (!pending.IsEmpty()) {
        YControl* control = pending[pending.GetCount() - 1];
        pending.Remove(pending.GetCount() - 1);
        // A managed control marked SizeFromStyle loses its present size to the style's default, so
        // the minimal size is not measured from an earlier, larger layout.
        if (control->GetFlag(YControlFlag::LayoutManaged) &&
            control->GetFlag(YControlFlag::SizeFromStyle)) {
            int width = 0, height = 0;
            style->GetDefaultSize(control, width, height);
            control->m_size = {width, height};
        }
        // Pushed from last to first so that the first child is on top: for children A and B, A and
        // everything below it are handled before B.
        for (int i = control->m_children.GetCount() - 1; i >= 0; --i)
            pending.Add(control->m_children[i]);
    }
}

// ---- caption ----

void YControl::SetCaption(const YString& text, YCaptionType type)
{
    auto guard = WriteLock();
    // Dropped before the comparison, so setting an equal caption still discards the cached
    // content.
    m_captionCache.reset();
    if (type == m_captionType && YString::CompareNoCase(text, m_caption) == 0)
        return;
    m_caption = text;
    m_captionType = type;
    if (IsTopWindow() && GetFlag(YControlFlag::NativeWindow))
        if (YWindowSystem* system = WindowSystem())
            system->SetTitle(this);
    UpdateLayout();
}

void YControl::SetCaptionCache(const YContentDataRef& content)
{
    {
        auto guard = WriteLock();
        // Content that shares its data with the cached one causes neither a new allocation nor a
        // repaint.
        if (m_captionCache && m_captionCache->SharesWith(content))
            return;
        m_captionCache = std::make_unique<YContentDataRef>(content);
    }
    Invalidate();
}

// Returns false and leaves the caller's content untouched if nothing is cached.
bool YControl::GetCaptionCache(YContentDataRef& content) const
{
    auto guard = ReadLock();
    if (!m_captionCache)
        return false;
    content = *m_captionCache;
    return true;
}

void YControl::SetCaptionType(YCaptionType type)
{
    auto guard = WriteLock();
    m_captionType = type;
    UpdateLayout();
}

// The buttons are a bit mask. OnSizeChanged may clear the help bit again during the layout started
// here.
void YControl::SetShowHelp(uint8_t buttons)
{
    auto guard = WriteLock();
    if (buttons == m_captionButtonsShown)
        return;
    m_captionButtonsShown = buttons;
    UpdateLayout();
}

// ---- style changes ----

void YControl::ReleaseStyleData()
{
    auto guard = WriteLock();
    YStyle* style = GetStyle();
    YList<YControl*> pending;
    pending.Add(this);
    while (!pending.IsEmpty()) {
        YControl* control = pending[pending.GetCount() - 1];
        pending.Remove(pending.GetCount() - 1);
        if (control->GetFlag(YControlFlag::StyleData)) {
            control->SetFlag(YControlFlag::StyleData, false);
            if (style) {
                if (YRenderer* renderer = style->GetRenderer())
                    renderer->ReleaseControl(control);
                style->RemoveCaption(control);
            }
        }
        for (int i = control->m_children.GetCount() - 1; i >= 0; --i)
            pending.Add(control->m_children[i]);
    }
}

void YControl::SetStyle(YStyle* style)
{
    auto guard = WriteLock();
    if (style == GetStyle())
        return;
    // The old style must release its data while GetStyle still returns it; after the assignment
    // the calls would go to the new style.
    m_topWindow->ReleaseStyleData();
    // The style is held by the top window, so a call on any control changes it for the whole
    // window.
    m_topWindow->m_style = style;
    YWindows* windows = Windows();
    // With a null style the layout still runs if a default style is there to take over.
    if (m_topWindow->m_style || (windows && windows->GetDefaultStyle()))
        OnStyleChanged();
}

void YControl::SetStyleFrom(YControl* control)
{
    if (!control)
        return;
    YStyle* style = control->GetStyle();
    auto guard = WriteLock();
    if (style != GetStyle())
        SetStyle(style);
}

void YControl::OnStyleChanged()
{
    auto guard = WriteLock();
    // The minimal size came from the old style's measures; clearing the flag makes RecomputeLayout
    // determine it again.
    SetFlag(YControlFlag::MinimalSizeKnown, false);
    UpdateLayout();
}
