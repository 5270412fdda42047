/*
 * Lays out a row of tabs, paints it, and turns clicks, arrow keys and menu choices into a
 * selection with its page. GetTabRect computes the geometry from the widths, the style metrics and
 * m_scrollOffset, and painting, hit testing, scrolling and button enabling go through it. A
 * changed selection passes through ApplySelection, which clamps it, lets Refresh swap pages and
 * scroll, then lays the window out again. m_selected may point at a caller's integer that changes
 * from outside, so code indexing m_items with it clamps a copy. Methods lock themselves and call
 * each other, so the lock must nest.
 */
#include "controls/YTabSet.h"

#include "controls/YButton.h"
#include "controls/YPopupServices.h"
#include "core/YMulDiv.h"
#include "core/YSystemEvent.h"
#include "core/YTranslationTable.h"
#include "drawer/YDrawer.h"
#include "drawer/YDrawerClipGuard.h"
#include "io/xml/YXMLItem.h"
#include "ui/YDrawerUsingStyle.h"
#include "ui/YKeyCodes.h"
#include "ui/YLayoutSide.h"
#include "ui/YStyle.h"
#include "ui/YWindows.h"
#include "ui/YXmlLoader.h"

#include <algorithm>

namespace {

// Its right edge lies left of its left edge, so callers recognise it with IsEmpty() and need no
// separate flag.
constexpr YRect kNoRect{0, 0, -1, -1};

} // namespace

YTabSet::YTabSet(YControl* parent, const YString& name, bool fitAllButtons)
    : YControl(parent, name), m_fitAll(fitAllButtons)
{
    SetControlType(YControlType::TabSet);
    SetLayoutRatio(GetLayoutRatio().x, 0);
    SetFlag(YControlFlag::Hot, true);
    ResetSizeFromStyle();
    // Neither arrow button is a tab stop, so keyboard focus goes to the row and not to its scroll
    // arrows.
    auto addButton = [this](const char* buttonName, YStdIcon icon, int side) {
        auto* button = new YRepeaterButton(this, buttonName, YContentDataRef(icon, uint8_t(0)));
        button->SetFlag(YControlFlag::UseParentHelp, true);
        button->SetFlag(YControlFlag::TabStop, false);
        auto* layout = new YLayoutSide(this, side);
        layout->AddControl(button);
        return button;
    };
    m_left = addButton("Down", YStdIcon::Left, 0);
    m_right = addButton("Up", YStdIcon::Right, 2);
    // The handler captures nothing; its target is the object given to Connect, which is what makes
    // the cast to YTabSet valid.
    m_left->GetButtonClickEvent().Connect(this, [](YEventTarget* target, const YOnClickParams*) {
        static_cast<YTabSet*>(target)->ScrollLeft();
    });
    m_right->GetButtonClickEvent().Connect(this, [](YEventTarget* target, const YOnClickParams*) {
        static_cast<YTabSet*>(target)->ScrollRight();
    });
    // There are no tabs yet, so this hides both buttons. AddItem brings them back through Refresh.
    UpdateScrollButtons();
}

YTabSet::~YTabSet()
{
    // The menu's callback holds this, so the menu is dropped while the tab set is still whole.
    m_menu.reset();
}

// Without a style the metrics stay zero, and a scrolling tab is then exactly as wide as its
// content.
YTabSet::Metrics YTabSet::GetMetrics()
{
    Metrics m;
    if (YStyle* style = GetStyle()) {
        m.left = style->GetMetric(int(YStdMetric::TabSetLeftSize));
        m.right = style->GetMetric(int(YStdMetric::TabSetRightSize));
        m.overlap = style->GetMetric(int(YStdMetric::TabSetOverlapSize));
    }
    return m;
}

YRect YTabSet::Area()
{
    return GetContentRect();
}

void YTabSet::SetFitAllButtons(bool fit)
{
    auto guard = WriteLock();
    if (fit == m_fitAll)
        return;
    // m_scrollOffset is left alone: the fitted layout ignores it, and on the way back
    // EnsureVisible, run by Refresh, corrects it for the selected tab.
    m_fitAll = fit;
    if (IsWindowCreated()) {
        Refresh();
        Invalidate();
    }
}

void YTabSet::AddItem(const YContentDataRef& content, YControl* page, int32_t width)
{
    auto guard = WriteLock();
    Item item{page, content, width};
    // Zero asks for the content's own width. If there is no drawer to measure with, the width
    // stays 0 and the tab consists of its two frames.
    if (width == 0) {
        YDrawerHolder drawer(this);
        if (drawer.GetDrawer()) {
            int32_t w = 0, h = 0;
            content->GetSize(content, *drawer.GetDrawer(), w, h);
            item.width = w;
        }
    }
    // A negative width would draw a tab inside out.
    item.width = std::max(item.width, int32_t(0));
    m_items.push_back(std::move(item));
    // Before the window exists just the first tab triggers a refresh. Pages of tabs added after it
    // are hidden by the next Refresh, for example the one in OnSizeChanged.
    if (m_items.size() == 1 || IsWindowCreated())
        Refresh();
}

int YTabSet::GetCount() const
{
    auto guard = ReadLock();
    return int(m_items.size());
}

int32_t YTabSet::GetSelected() const
{
    auto guard = ReadLock();
    // Returned as it stands: a bound variable changed from outside can hold an index beyond the
    // tabs until ApplySelection next clamps it.
    return *m_selected;
}

int32_t YTabSet::GetHover() const
{
    auto guard = ReadLock();
    return m_hover;
}

int32_t YTabSet::GetScrollOffset() const
{
    auto guard = ReadLock();
    return m_scrollOffset;
}

// Expects the new index already in *m_selected, the old one in before, and the write lock held by
// the caller. The clamped index is written back, so a bound variable is corrected too.
void YTabSet::ApplySelection(int32_t before, bool bindingChanged, bool notify)
{
    const int count = int(m_items.size());
    *m_selected = count == 0 ? 0 : std::clamp(*m_selected, 0, count - 1);
    // With 3 tabs and tab 2 selected, a request for 9 is clamped to 2, equals before, and ends
    // here without layout or notification.
    if (!bindingChanged && *m_selected == before)
        return;
    YControl* window = GetTopWindow();
    // The pages change without a repaint in between; the window's layout pass shows the result.
    const bool created = window->GetFlag(YControlFlag::WindowCreated);
    window->SetFlag(YControlFlag::WindowCreated, false);
    // If Refresh throws, the flag has to be put back, or the window would go on being treated as
    // not created.
    try {
        Refresh();
    } catch (...) {
        window->SetFlag(YControlFlag::WindowCreated, created);
        throw;
    }
    window->SetFlag(YControlFlag::WindowCreated, created);
    window->UpdateLayout();
    // Listeners run last, when the pages and the layout already match the new selection, but still
    // under the caller's write lock.
    if (notify)
        FireNotify();
}

void YTabSet::SetSelected(int32_t index, bool notify)
{
    auto guard = WriteLock();
    const int32_t before = *m_selected;
    if (index == before)
        return;
    *m_selected = index;
    ApplySelection(before, false, notify);
}

// The pointer is kept, so the variable must outlive the binding. Passing null returns to
// m_ownSelected, which still holds the value it had when it was last in use.
void YTabSet::BindSelected(int32_t* variable, bool notify)
{
    auto guard = WriteLock();
    if (!variable)
        variable = &m_ownSelected;
    if (variable == m_selected)
        return;
    const int32_t before = *m_selected;
    m_selected = variable;
    // The comparison is made before clamping. With 3 tabs, an old selection of 2 and a new
    // variable holding 9, the clamped value is 2 again, yet the refresh and the requested
    // notification still take place.
    ApplySelection(before, *m_selected != before, notify);
}

void YTabSet::Refresh()
{
    auto guard = WriteLock();
    Invalidate();
    if (m_items.empty()) {
        UpdateScrollButtons();
        return;
    }
    const int selected = std::clamp(*m_selected, 0, int(m_items.size()) - 1);
    // Hiding comes before showing, so two different pages are not visible together, and a page
    // shared by several tabs ends up visible when one of them is selected.
    for (int i = 0; i < int(m_items.size()); ++i)
        if (m_items[size_t(i)].page && i != selected)
            m_items[size_t(i)].page->SetVisible(false);
    if (YControl* page = m_items[size_t(selected)].page)
        page->SetVisible(true);
    EnsureVisible(selected);
    UpdateScrollButtons();
}

YRect YTabSet::GetTabRect(int index)
{
    auto guard = ReadLock();
    const int n = int(m_items.size());
    if (index < 0 || index >= n)
        return kNoRect;
    const YRect area = Area();
    const Metrics m = GetMetrics();
    // s is the distance between the starts of two neighbours with empty contents: both frames less
    // the overlap. The sums use 64 bits, so long rows are clamped at the end instead of
    // overflowing on the way.
    const int64_t frames = int64_t(m.left) + m.right, s = frames - m.overlap;
    if (m_fitAll) {
        // g is the width left for the contents once frames and overlaps are taken off. For an area
        // 0 to 299, frames of 10 and 10, overlap 5 and 3 tabs, s is 15 and g is 299 - 50 = 249,
        // giving tabs 0 to 103, 98 to 201 and 196 to 299.
        const int64_t g = int64_t(area.right) - (s * (n - 1) + area.left + frames);
        // Narrower than the tabs' frames: nothing can be shown.
        if (g < 0)
            return kNoRect;
        // Multiplying by the index before dividing by n spreads the rounding over the row, so the
        // last tab ends exactly at area.right.
        const int64_t base = int64_t(area.left) + index * s;
        return {YClampInt32(base + g * index / n), area.top, YClampInt32(base + g * (index + 1) / n + frames),
                area.bottom};
    }
    // Scrolling tabs keep their own widths. With the same frames, offset 0 and widths 50 and 60,
    // the first tab covers 0 to 69 and the second 65 to 144, sharing 5 pixels. Right edges are
    // inclusive, hence the - 1.
    int64_t left = int64_t(area.left) - m_scrollOffset;
    for (int k = 0; k < index; ++k)
        left += s + m_items[size_t(k)].width;
    return {YClampInt32(left), area.top, YClampInt32(left + m_items[size_t(index)].width + frames - 1),
            area.bottom};
}

int YTabSet::GetTabAt(int x, int y)
{
    auto guard = ReadLock();
    // Where neighbours overlap, the lower index wins: with tabs at 0 to 69 and 65 to 144, x = 67
    // gives tab 0. Parts of a tab scrolled out of the area are matched as well.
    for (int i = 0; i < int(m_items.size()); ++i) {
        const YRect r = GetTabRect(i);
        if (!r.IsEmpty() && r.Contains(x, y))
            return i;
    }
    return -1;
}

// Works in two steps: first it closes a gap after the last tab, then it moves the given tab into
// the area. The second step must read the tab's rectangle after the first has stored its offset.
void YTabSet::EnsureVisible(int index)
{
    auto guard = WriteLock();
    if (m_fitAll)
        return;
    const int32_t before = m_scrollOffset;
    const int n = int(m_items.size());
    if (n <= 1) {
        m_scrollOffset = 0;
    } else {
        const YRect area = Area();
        int64_t offset = m_scrollOffset;
        const YRect last = GetTabRect(n - 1);
        // The row never ends inside the area.
        if (last.right < area.right)
            offset -= int64_t(area.right) - last.right;
        // A row shorter than the area would ask for a negative offset; holding it at 0 pins the
        // row to the left edge.
        m_scrollOffset = YClampInt32(std::max<int64_t>(offset, 0));
        const YRect tab = GetTabRect(index);
        if (!tab.IsEmpty() && (tab.left < area.left || tab.right > area.right)) {
            const int64_t tabWidth = int64_t(tab.right) - tab.left + 1;
            const int64_t areaWidth = int64_t(area.right) - area.left + 1;
            offset = m_scrollOffset;
            // A tab cut off on the right moves just far enough: in an area 0 to 199, a tab at 180
            // to 249 adds 50 to the offset and lands at 130 to 199. A tab cut off on the left, or
            // one at least as wide as the area, is aligned by its left edge.
            if (tabWidth < areaWidth && tab.left >= area.left)
                offset += int64_t(tab.right) - area.right;
            else
                offset += int64_t(tab.left) - area.left;
            m_scrollOffset = YClampInt32(std::max<int64_t>(offset, 0));
        }
    }
    if (m_scrollOffset != before) {
        Invalidate();
        UpdateScrollButtons();
    }
}

void YTabSet::ScrollLeft()
{
    auto guard = WriteLock();
    if (m_scrollOffset <= 0)
        return;
    const YRect area = Area();
    // Goes to the tab before the one at the left edge. If that is tab 0, or nothing is hit, the
    // maximum keeps the target at tab 0.
    EnsureVisible(std::max(GetTabAt(area.left, area.top) - 1, 0));
}

void YTabSet::ScrollRight()
{
    auto guard = WriteLock();
    const YRect area = Area();
    const int at = GetTabAt(area.right, area.top);
    // No tab at the right edge: the row already ends inside the area.
    if (at < 0)
        return;
    // When the last tab is the one cut off at the right edge, the minimum keeps it as the target,
    // so its hidden part scrolls in.
    EnsureVisible(std::min(at + 1, int(m_items.size()) - 1));
}

void YTabSet::UpdateScrollButtons()
{
    auto guard = WriteLock();
    // Both pointers are null until the constructor has made the buttons; a call before that has
    // nothing to update.
    if (!m_left || !m_right)
        return;
    const int n = int(m_items.size());
    if (m_fitAll || n == 0) {
        m_left->SetVisible(false);
        m_right->SetVisible(false);
        return;
    }
    m_left->SetVisible(true);
    m_right->SetVisible(true);
    const YRect area = Area();
    const Metrics m = GetMetrics();
    // The probe lies one right frame inside the area, so a first tab showing no more than its
    // right frame counts as scrolled away.
    m_left->SetEnabled(GetTabAt(YClampInt32(int64_t(area.left) + m.right), area.top) > 0);
    // Mirrors the left probe with the left frame. A result of -1 means the row ends before that
    // point, so there is nothing further to scroll to.
    const int right = GetTabAt(YClampInt32(int64_t(area.right) - m.left), area.bottom);
    m_right->SetEnabled(right >= 0 && right < n - 1);
}

void YTabSet::ShowTabMenu()
{
    auto guard = WriteLock();
    // m_menu owns the menu beyond this call, and a menu from an earlier call is dropped before the
    // new one is made.
    m_menu.reset();
    m_menu = YGetPopupServices().CreateMenu("MixerModeMenu");
    for (int i = 0; i < int(m_items.size()); ++i)
        m_menu->AddRow(m_items[size_t(i)].content, i, true);
    m_menu->ShowModelessAtCursor(this, [this](int32_t chosen) {
        if (chosen < 0)
            return;
        // Selecting silently and then notifying gives one notification per choice, even when the
        // chosen tab is already selected and SetSelected returns early.
        SetSelected(chosen, false);
        FireNotify();
    });
}

// height carries the requested height in and the result out, so it is saved before being zeroed.
// With no tabs, or no drawer to measure with, both results are 0.
void YTabSet::GetMinimalClientSize(int& width, int& height)
{
    auto guard = ReadLock();
    const int requested = height;
    width = height = 0;
    if (m_items.empty())
        return;
    YDrawerHolder drawer(this);
    if (!drawer.GetDrawer())
        return;
    int64_t widest = 0, highest = std::max(requested, 0);
    for (const Item& item : m_items) {
        int32_t w = 0, h = 0;
        item.content->GetSize(item.content, *drawer.GetDrawer(), w, h);
        // Content that can wrap may trade height for width: if it measures 100 by 16, the
        // requested height is 40 and it needs a width of 55 there, it counts as 55 by 40.
        if (h < highest && item.content->CanWrap(item.content)) {
            const int32_t narrow =
                item.content->GetWidthForHeight(item.content, *drawer.GetDrawer(), requested);
            if (narrow < w) {
                w = narrow;
                h = requested;
            }
        }
        widest = std::max<int64_t>(widest, w);
        highest = std::max<int64_t>(highest, h);
    }
    const Metrics m = GetMetrics();
    const int64_t n = int64_t(m_items.size()), tab = widest + m.right + m.left;
    // Fitted tabs share the width evenly, so the widest content counts for each of them: 3 tabs
    // with content 60, frames 10 and 10 and overlap 5 need 3 * 80 - 10 = 230. A scrolling row
    // needs room for one tab, here 80.
    width = YClampInt32(m_fitAll ? n * tab - int64_t(m.overlap) * (n - 1) : tab);
    height = YClampInt32(highest);
}

void YTabSet::GetLayoutFlags(int& bits)
{
    bits = m_fitAll ? 0 : kStretchH | kStretchV;
}

void YTabSet::OnSizeChanged()
{
    YControl::OnSizeChanged();
    // A new size can leave a gap after the last tab or cut off the selected one; Refresh corrects
    // both through EnsureVisible.
    Refresh();
    UpdateScrollButtons();
}

void YTabSet::DrawTabContent(YDrawer& drawer, int index, const YRect& rect, int state)
{
    // A tab of width 0 with frames of 10 has a content rectangle from left + 10 to left + 9, so
    // there is nothing to draw.
    if (index < 0 || index >= int(m_items.size()) || rect.right < rect.left)
        return;
    const uint8_t saved = drawer.GetState();
    drawer.SetState(uint8_t(state));
    const YContentDataRef& content = m_items[size_t(index)].content;
    content->Paint(content, drawer, rect);
    drawer.SetState(saved);
}

void YTabSet::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    const int n = int(m_items.size());
    if (n == 0)
        return;
    YStyle* style = GetStyle();
    // With the TabSet type the style draws the tabs. With another type the control fills the
    // background and the selected tab itself, using the shape colour.
    const bool ownType = GetControlType() == YControlType::TabSet;
    YColor c;
    GetColor(c, int(YStdColor::Shape));
    if (!ownType) {
        const YRect clip = drawer.GetClipRect();
        YColor fill = c;
        // Scales alpha to about 30/256 for a faint background: an alpha of 255 gives 7680 >> 8 =
        // 30.
        fill.A = uint8_t((int(c.A) * 30 + 30) >> 8);
        drawer.FillRectangle(clip.left, clip.top, clip.right, clip.bottom, fill,
                             YColorOp::Alphablend);
    }
    int state = 0;
    GetDrawState(state);
    // Highlighting belongs to single tabs here, so the control's own highlight is removed and
    // added back for the tab under the pointer.
    state &= ~kDrawHighlighted;
    const Metrics m = GetMetrics();
    const YRect area = Area();
    const int32_t height = GetEffectiveHeight();
    const int selected = std::clamp(*m_selected, 0, n - 1);
    auto contentRect = [&](const YRect& tab) {
        return YRect{YClampInt32(int64_t(tab.left) + m.left), tab.top,
                     YClampInt32(int64_t(tab.right) - m.right), tab.bottom};
    };
    auto visible = [&](const YRect& tab) {
        YRect r = YRect::Intersect(tab, area);
        r = YRect::Intersect(r, drawer.GetClipRect());
        return YRect::Intersect(r, YRect{r.left, 0, r.right, height - 1});
    };
    for (int i = 0; i < n; ++i) {
        if (i == selected)
            continue;
        const YRect tab = GetTabRect(i);
        if (tab.IsEmpty())
            continue;
        const YRect shown = visible(tab);
        if (shown.IsEmpty())
            continue;
        // The clip takes the visible part while the drawing calls get the full rectangle, so a
        // half-scrolled tab is cut off and not squeezed.
        YDrawerClipGuard clip(drawer, shown, false);
        if (ownType && style)
            style->DrawTabItem(this, drawer, tab.left, 0, tab.right, height - 1, false);
        DrawTabContent(drawer, i, contentRect(tab), state | (m_hover == i ? kDrawHighlighted : 0));
    }
    // The selected tab is drawn after the others so that it covers the edges it shares with its
    // neighbours.
    const YRect tab = GetTabRect(selected);
    if (tab.IsEmpty())
        return;
    const YRect shown = visible(tab);
    if (shown.IsEmpty())
        return;
    YDrawerClipGuard clip(drawer, shown, false);
    const bool inverted = GetFlag(YControlFlag::InvertedContent);
    if (ownType && style) {
        style->DrawTabItem(this, drawer, tab.left, 0, tab.right, height - 1, true);
    } else if (!ownType) {
        drawer.FillRectangle(tab.left, tab.top, tab.right, tab.bottom, c, YColorOp::Alphablend);
        // The flag is flipped just while the selected content is drawn over the filled shape, and
        // restored below.
        SetFlag(YControlFlag::InvertedContent, !inverted);
    }
    DrawTabContent(drawer, selected, contentRect(tab),
                   state | (m_hover == selected ? kDrawHighlighted : 0));
    SetFlag(YControlFlag::InvertedContent, inverted);
}

void YTabSet::SetHover(int index)
{
    // Mouse moves within one tab end here and cost no repaint.
    if (index == m_hover)
        return;
    m_hover = index;
    Invalidate();
}

bool YTabSet::PreFilterEvent(YControl* child, YSystemEvent& event)
{
    if (YControl::PreFilterEvent(child, event))
        return true;
    YControl* page = nullptr;
    {
        // The lock covers just the lookup of the page; it is released before a shortcut's handler
        // can run.
        auto guard = ReadLock();
        if (!m_items.empty())
            page = m_items[size_t(std::clamp(*m_selected, 0, int(m_items.size()) - 1))].page;
    }
    if (!page)
        return false;
    if (event.kind == YSystemEvent::KeyDown) {
        YWindows* windows = Windows();
        return windows && page->GetKeyboardShortcuts().RaiseForKey(windows, page, 0, event);
    }
    // A key release raises nothing, but it is claimed if the page has a shortcut for that key.
    if (event.kind == YSystemEvent::KeyUp)
        return page->GetKeyboardShortcuts().HasShortcut(event.key, event.modifiers);
    return false;
}

bool YTabSet::ProcessEvent(YSystemEvent& event)
{
    auto guard = WriteLock();
    const YPoint origin = GetOrigin();
    const int x = event.x - origin.x, y = event.y - origin.y;
    switch (event.kind) {
    case YSystemEvent::LeftDown: {
        // GetTabAt also matches tab parts outside the area, so a press there is sorted out first
        // and left to the base class.
        if (!GetContentRect().Contains(x, y))
            break;
        const int index = GetTabAt(x, y);
        if (index >= 0)
            SetSelected(index, true);
        // Selecting can scroll the row, so the tab now under the pointer may differ from index and
        // is looked up again.
        SetHover(GetTabAt(x, y));
        return true;
    }
    case YSystemEvent::MouseMove:
        SetHover(GetTabAt(x, y));
        return true;
    case YSystemEvent::MouseLeave:
        SetHover(-1);
        return true;
    case YSystemEvent::RightDown:
        return true;
    case YSystemEvent::RightUp:
        if (!m_fitAll)
            ShowTabMenu();
        return true;
    case YSystemEvent::KeyDown:
        if (event.key == kKeyLeft) {
            if (*m_selected > 0)
                SetSelected(*m_selected - 1, true);
            // The arrow keys are consumed at the ends of the row too, where the selection stays
            // put.
            return true;
        }
        if (event.key == kKeyRight) {
            if (*m_selected < int(m_items.size()) - 1)
                SetSelected(*m_selected + 1, true);
            return true;
        }
        break;
    case YSystemEvent::KeyUp:
        if (event.key == kKeyLeft || event.key == kKeyRight)
            return true;
        break;
    default:
        break;
    }
    return YControl::ProcessEvent(event);
}

void YTabSet::GetCursor(int x, int y, int& cursor, YCursor*& custom)
{
    if (GetTabAt(x, y) >= 0) {
        custom = nullptr;
        cursor = int(YStdCursor::Link);
        return;
    }
    YControl::GetCursor(x, y, cursor, custom);
}

void YTabSet::WriteHelp(YXMLItem& item)
{
    auto guard = ReadLock();
    YControl::WriteHelp(item);
    item.SetAttribute("controlname", YTranslate("Tab-set"));
    item.SetAttribute("control",
                      YTranslate("Tab-set is typically used whereever there is too much to edit, "
                                 "but not enough space to fit. It can be also used to switch "
                                 "between possible alternatives."));
    static const char* const kLines[] = {
        "<control>Left mouse button</control> selects a tab.",
        ("<control>Right mouse button</control> shows a menu containing all of the tabs. This can "
         "be useful when there are too many of them and cannot fit in the control."),
        "<control>Left and right arrows</control> select neighboring tab.",
        "Click on one of the buttons on the border to scroll in the control and show currently "
        "invisible tabs.",
    };
    for (const char* line : kLines)
        item.AddSubItem("controlitem")->text = YTranslate(line);
}

bool YTabSet::HasHelpContent()
{
    return true;
}

bool YTabSet::SaveState(YXMLItem& item)
{
    YControl::SaveState(item);
    auto guard = ReadLock();
    item.SetIntAttribute("selected", *m_selected);
    return true;
}

void YTabSet::LoadState(YXMLItem& item)
{
    YControl::LoadState(item);
    auto guard = WriteLock();
    // Without the attribute the current selection is kept. The value is clamped in 64 bits before
    // it is narrowed: with 3 tabs, 4294967297 becomes 2, where narrowing first would give 1. The
    // tabs must therefore exist before the state is loaded.
    const int64_t saved = item.GetAttribute("selected", YString::FromInt(*m_selected)).ToInt64();
    const int count = int(m_items.size());
    SetSelected(count == 0 ? 0 : int32_t(std::clamp<int64_t>(saved, 0, count - 1)), false);
}

void YTabSet::LoadFromXml(YXMLItem& item)
{
    YControl::LoadFromXml(item);
    if (item.HasAttribute("fitallbuttons"))
        SetFitAllButtons(item.GetCachedAttribute().ToInt64() != 0);
    YXMLItem* items = item.GetOrCreateSubItem("items");
    // Tabs are appended to those already present, and children with other names are skipped.
    for (int i = 0; i < items->GetChildCount(); ++i) {
        YXMLItem* child = items->GetChild(i);
        if (YString::CompareNoCase(child->GetName(), "item") != 0)
            continue;
        YContentDataRef content(YString(), uint8_t(24));
        content.LoadFromXml(*child);
        // Tabs loaded here have no page. A missing size becomes 0, which makes AddItem measure the
        // content.
        AddItem(content, nullptr, int32_t(child->GetAttribute("size", "0").ToInt64()));
    }
}

void YRegisterTabSetXml(YControl::YXmlLoader& loader)
{
    using Loader = YControl::YXmlLoader;
    // Tab sets made by the loader start with scrolling tabs; LoadFromXml can switch them to the
    // fitted layout.
    loader.Register(std::make_unique<Loader::Control<YTabSet>>(
        "tabset", [](YControl* parent) { return new YTabSet(parent, YString(), false); }));
}
