/*
 * Keeps a list of item pointers and turns it into a scrolled, painted and clickable control.
 * ProcessEvent converts mouse positions and keys into an item index and hands it to OnItemMouse,
 * which changes the current index, the anchor or the items' selected flags. After a change to the
 * item count, the size or the layout options, Refresh brings the indices and columns into range
 * and calls UpdateScrollBar, whose visible counts GetItemRect, Paint and the scrolling methods
 * rely on. Methods call each other while holding the control's lock, so it has to be re-entrant on
 * one thread.
 */
#pragma once
// The code of YListBoxT. Included only by the sources that instantiate the template for an item
// type ("template class YListBoxT<YList<Item, 2>>;").
#include "controls/YScrollBar.h"
#include "core/YSystemEvent.h"
#include "core/YTranslationTable.h"
#include "drawer/YDrawer.h"
#include "io/xml/YXMLItem.h"
#include "lists/YListBoxItem.h"
#include "lists/YListBoxT.h"
#include "ui/YControlContent.h"
#include "ui/YLayoutSide.h"
#include "ui/YStyle.h"
#include "ui/YWindows.h"

#include <algorithm>
#include <cstdint>

namespace YListBoxKeys {
constexpr int32_t kEnter = 13, kSpace = 32, kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36,
                  kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kA = 65;
constexpr YRect kEmptyRect{0, 0, -1, -1};
// Geometry is computed in 64 bits and narrowed here, so a value past the 32-bit range stops at its
// end instead of wrapping: 3000000000 becomes 2147483647.
inline int32_t Clamp32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
} // namespace YListBoxKeys

// ---- construction ----

template <class List>
YListBoxT<List>::YListBoxT(YControl* parent, const YString& name) : YControl(parent, name)
{
    SetControlType(YControlType::ListBox);
    SetFlag(YControlFlag::PressedLook, false);
    // The style's metric is scaled already; the item height is scaled where it is used.
    if (YStyle* style = GetStyle())
        m_itemHeight = ToStyleUnitsY(style->GetMetric(int(YStdMetric::DefaultListBoxItemHeight)));
    m_scrollBar = new YScrollBar(this, "VScrollBar", YScrollBar::kVertical, 0, 100, 0, 10, 1);
    auto* side = new YLayoutRight(this);
    side->AddControlNoSpace(m_scrollBar);
    // Button rows its owner puts along its edges (the file list's, the preset list's) take their
    // strips first: the bar stands beside the rows, in what they leave.
    SetTrailingLayout(side);
    m_scrollBar->GetNotifyEvent().Connect(this, &YListBoxT::OnScrollBarNotify);
    ResetSizeFromStyle();
}

template <class List> YListBoxT<List>::~YListBoxT()
{
    // The list is emptied first when the items belong to someone else, so that destroying it
    // leaves them alone.
    if (m_items && !(m_listFlags & kOwnsItems))
        m_items->Clear();
    m_items.reset();
}

template <class List>
void YListBoxT<List>::OnScrollBarNotify(YEventTarget* target, const YOnNotifyParams*)
{
    static_cast<YListBoxT*>(target)->ScrollToScrollBar();
}

template <class List> bool YListBoxT<List>::Raise(YEvent<YOnNotifyParams>& event)
{
    YWindows* windows = Windows();
    return windows && event.Raise(windows, YOnNotifyParams{nullptr, this});
}

template <class List> void YListBoxT<List>::RaiseItemCheck(Item* item)
{
    if (YWindows* windows = Windows())
        OnItemCheckChange.Raise(windows, YOnItemParams<Item*>{nullptr, this, item});
}

// ---- items ----

template <class List> List* YListBoxT<List>::EnsureItemList()
{
    auto guard = WriteLock();
    if (!m_items)
        m_items = std::make_unique<List>();
    return m_items.get();
}

template <class List> void YListBoxT<List>::AddItem(Item* item)
{
    // Lists are filled an item at a time: giving the processor away at every release would cost
    // more than the append itself.
    YSynchronizationGuard guard(GetLock(), YERWLock::Exclusive | YERWLock::NoYield);
    if (!m_items)
        m_items = std::make_unique<List>();
    m_items->Add(item);
    Refresh();
}

template <class List> void YListBoxT<List>::DeleteItem(int index)
{
    auto guard = WriteLock();
    if (!Valid(index))
        return;
    // The current index is a place, not an item: with 3 current, deleting 1 leaves 3 current, now
    // the item that stood at 4. Refresh pulls back an index past the new end.
    m_items->Delete(index);
    Refresh();
}

template <class List> void YListBoxT<List>::RemoveItem(Item* item)
{
    auto guard = WriteLock();
    if (!m_items)
        return;
    for (int i = 0; i < m_items->GetCount(); ++i)
        if ((*m_items)[i] == item) {
            DeleteItem(i);
            return;
        }
}

template <class List> void YListBoxT<List>::DeleteAllItems()
{
    auto guard = WriteLock();
    if (m_items)
        m_items->DeleteAll();
    Refresh();
}

template <class List> auto YListBoxT<List>::GetItem(int index) const -> Item*
{
    auto guard = ReadLock();
    return (*m_items)[index];
}

template <class List> int YListBoxT<List>::GetItemCount() const
{
    auto guard = ReadLock();
    return Count();
}

template <class List> bool YListBoxT<List>::IsValidIndex(int index) const
{
    auto guard = ReadLock();
    return Valid(index);
}

template <class List> auto YListBoxT<List>::GetSelectedItem() const -> Item*
{
    auto guard = ReadLock();
    return Valid(m_current) ? (*m_items)[m_current] : nullptr;
}

template <class List>
int YListBoxT<List>::FindItemByText(const YString& text) const
{
    if constexpr (Traits::kHasText) {
        auto guard = ReadLock();
        if (text.IsEmpty() || !m_items)
            return -1;
        const int n = m_items->GetCount();
        // Two passes let an identical text win over an earlier near match: among "abc" and "ABC",
        // a search for "ABC" returns 1, although "abc" at 0 is equal without regard to case. Of
        // several equal texts the lowest index is returned, so LoadState reaches only the first of
        // them.
        for (int i = 0; i < n; ++i)
            if (Traits::GetText(*(*m_items)[i]) == text)
                return i;
        for (int i = 0; i < n; ++i)
            if (YString::CompareNoCase(Traits::GetText(*(*m_items)[i]), text) == 0)
                return i;
    }
    return -1;
}

template <class List> int YListBoxT<List>::GetFirstSelectedIndex() const
{
    auto guard = ReadLock();
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (Traits::GetFlags(*(*m_items)[i]) & YListItemFlags::kSelected)
            return i;
    return -1;
}

template <class List> bool YListBoxT<List>::HasActiveCheckBox(int index) const
{
    return (m_listFlags & kItemChecks) && Valid(index) &&
           (Traits::GetFlags(*(*m_items)[index]) & YListItemFlags::kHasCheckBox);
}

// ---- selection and checks ----

template <class List> int YListBoxT<List>::GetSelected() const
{
    auto guard = ReadLock();
    return m_current;
}

template <class List> int YListBoxT<List>::GetAnchor() const
{
    auto guard = ReadLock();
    return m_anchor;
}

// Moves the current index and the anchor together and scrolls the row into view. No item flag is
// written: in single selection the index alone is the selection, and in multiple selection the
// caller sets the flags. An index that is out of range or already current ends the call without an
// event.
template <class List> void YListBoxT<List>::SetSelected(int index, bool notify)
{
    {
        auto guard = WriteLock();
        if (!Valid(index) || index == m_current)
            return;
        if (IsFixedHeight()) {
            RedrawItem(m_current);
            m_current = m_anchor = index;
            RedrawItem(index);
        } else {
            // Heights may depend on the selection.
            Invalidate();
            m_current = m_anchor = index;
        }
        EnsureItemVisible(m_current);
    }
    if (notify)
        Raise(OnSelectionChange);
}

template <class List> void YListBoxT<List>::SelectItem(const Item* item, bool notify)
{
    auto guard = WriteLock();
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if ((*m_items)[i] == item) {
            SetSelected(i, notify);
            return;
        }
}

template <class List> void YListBoxT<List>::SetItemSelected(int index, bool selected, bool notify)
{
    {
        auto guard = WriteLock();
        if (!IsMultiSelect() || !Valid(index))
            return;
        Item& item = *(*m_items)[index];
        const uint8_t flags = Traits::GetFlags(item);
        if (((flags & YListItemFlags::kSelected) != 0) == selected)
            return;
        Traits::SetFlags(item, uint8_t(flags ^ YListItemFlags::kSelected));
        RedrawItem(index);
    }
    if (notify)
        Raise(OnSelectionChange);
}

// Writes the flag of every item, disabled ones included, and raises the event even when nothing
// changed. Clearing all lasts until the next Refresh, which selects the current item again when
// none is selected.
template <class List> void YListBoxT<List>::SelectAll(bool selected, bool notify)
{
    {
        auto guard = WriteLock();
        if (!IsMultiSelect())
            return;
        const int n = Count();
        for (int i = 0; i < n; ++i) {
            Item& item = *(*m_items)[i];
            const uint8_t flags = Traits::GetFlags(item);
            Traits::SetFlags(item, selected ? uint8_t(flags | YListItemFlags::kSelected)
                                            : uint8_t(flags & ~YListItemFlags::kSelected));
        }
        Invalidate();
    }
    if (notify)
        Raise(OnSelectionChange);
}

template <class List> void YListBoxT<List>::ResetItemStates()
{
    auto guard = WriteLock();
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        Item& item = *(*m_items)[i];
        // 0xF4 is 1111 0100 in binary: it drops bits 0, 1 and 3 and keeps the rest. Bit 3 (0x08)
        // is the selected bit, so a flags value of 0x0D becomes 0x04. The current index stays, and
        // nothing is redrawn here.
        Traits::SetFlags(item, uint8_t(Traits::GetFlags(item) & 0xF4));
    }
}

template <class List> void YListBoxT<List>::SetItemCheck(int index, int state, bool notify)
{
    Item* changed = nullptr;
    {
        auto guard = WriteLock();
        if (!Valid(index))
            return;
        Item& item = *(*m_items)[index];
        const uint8_t flags = Traits::GetFlags(item);
        // Only the check bits are compared and replaced, so other bits in state are ignored. An
        // equal check ends the call without an event.
        if ((flags & YListItemFlags::kCheckMask) == (state & YListItemFlags::kCheckMask))
            return;
        Traits::SetFlags(item, uint8_t((flags & ~YListItemFlags::kCheckMask) |
                                       (state & YListItemFlags::kCheckMask)));
        RedrawItem(index);
        changed = &item;
    }
    if (notify)
        RaiseItemCheck(changed);
}

template <class List> void YListBoxT<List>::ToggleItemCheck(int index, bool notify)
{
    auto guard = WriteLock();
    if (!Valid(index))
        return;
    const uint8_t flags = Traits::GetFlags(*(*m_items)[index]);
    const int state = (flags & YListItemFlags::kCheckMask) == 0 ? 1 : 0;
    // The given item decides the state for the whole group: with checks 1, 0, 0 on three selected
    // rows, toggling the first gives 0 to all and toggling the second gives 1 to all, except rows
    // that are disabled. Any nonzero check counts as checked and goes to 0.
    if (IsMultiSelect() && (flags & YListItemFlags::kSelected))
        SetCheckOfSelected(state, notify);
    else if (flags & YListItemFlags::kEnabled)
        SetItemCheck(index, state, notify);
}

template <class List> void YListBoxT<List>::SetCheckOfSelected(int state, bool notify)
{
    auto guard = WriteLock();
    if (!IsMultiSelect())
        return;
    const int n = Count();
    constexpr uint8_t kBoth = YListItemFlags::kSelected | YListItemFlags::kEnabled;
    // Each item goes through SetItemCheck, so the event is raised once per item that really
    // changes, not once for the group.
    for (int i = 0; i < n; ++i)
        if ((Traits::GetFlags(*(*m_items)[i]) & kBoth) == kBoth)
            SetItemCheck(i, state, notify);
    Invalidate();
}

// ---- options ----

template <class List> uint8_t YListBoxT<List>::GetListFlags() const
{
    auto guard = ReadLock();
    return m_listFlags;
}

template <class List> void YListBoxT<List>::SetListFlag(uint8_t flag, bool on)
{
    auto guard = WriteLock();
    m_listFlags = on ? uint8_t(m_listFlags | flag) : uint8_t(m_listFlags & ~flag);
}

template <class List> void YListBoxT<List>::SetItemHeight(int height)
{
    auto guard = WriteLock();
    if (height == m_itemHeight)
        return;
    m_itemHeight = height;
    if (IsWindowCreated())
        Refresh();
}

template <class List> int YListBoxT<List>::GetItemHeightField() const
{
    auto guard = ReadLock();
    return m_itemHeight;
}

template <class List> void YListBoxT<List>::SetColumnCount(int count)
{
    auto guard = WriteLock();
    if (count == m_columnCount)
        return;
    m_columnCount = count;
    if (IsWindowCreated())
        Refresh();
}

template <class List> int YListBoxT<List>::GetColumnCount() const
{
    auto guard = ReadLock();
    return m_columnCount;
}

template <class List> void YListBoxT<List>::SetColumnWidth(int width)
{
    auto guard = WriteLock();
    m_columnWidth = width;
}

template <class List> int YListBoxT<List>::GetColumnWidth() const
{
    auto guard = ReadLock();
    return m_columnWidth;
}

template <class List> void YListBoxT<List>::SetComputeColumnCount(bool compute)
{
    auto guard = WriteLock();
    if (((m_listFlags & kComputeColumnCount) != 0) == compute)
        return;
    SetListFlag(kComputeColumnCount, compute);
    if (IsWindowCreated())
        Refresh();
}

template <class List> void YListBoxT<List>::SetMinimalVisibleRows(int rows)
{
    auto guard = WriteLock();
    m_minimalVisibleRows = rows;
}

// ---- geometry ----

template <class List> int YListBoxT<List>::GetItemHeight()
{
    auto guard = ReadLock();
    // 0 marks rows as high as their contents; callers that divide by this height test
    // IsFixedHeight first.
    if (m_itemHeight == 0)
        return 0;
    const int height = (m_listFlags & kAbsoluteItemHeight) ? m_itemHeight : ScaleY(m_itemHeight);
    // A height scaled to nothing still steps one pixel per row.
    return std::max(height, 1);
}

template <class List> int YListBoxT<List>::MeasureItemHeight(int index)
{
    auto guard = ReadLock();
    if (!Valid(index))
        return 0;
    const YRect client = ClientRect();
    int64_t width = int64_t(client.right) - client.left + 1;
    if (HasActiveCheckBox(index)) {
        YStyle* style = GetStyle();
        const int box = style ? style->GetMetric(int(YStdMetric::ListBoxItemCheckBoxSize)) : 0;
        width -= int64_t(box) + 2 * int64_t(m_checkMargin);
    }
    Item& item = *(*m_items)[index];
    YContentDataRef content = Traits::GetContent(item, this, index == m_current ? 1 : 0);
    return YMeasureListItemHeight(this, content, YListBoxKeys::Clamp32(width));
}

// Places items one under another from first, filling a column before going on to the next. A
// column before the last takes only items that fit whole; the last may end in one that is cut.
// With one column, a client from 0 to 99 and rows of 40, three items end at 39, 79 and 119:
// visible is 3, fullyVisible 2, partial true, y 120 and next first + 3.
template <class List> auto YListBoxT<List>::FlowFrom(int first) -> ColumnFlow
{
    const YRect client = ClientRect();
    const int n = Count(), c = Columns();
    ColumnFlow flow;
    int i = first;
    for (int j = 0; j < c && !flow.partial; ++j) {
        int64_t y = client.top;
        while (i < n) {
            const int h = MeasureItemHeight(i);
            if (j < c - 1 && y + h - 1 > client.bottom)
                break;
            ++flow.visible;
            y += h;
            ++i;
            if (y - 1 > client.bottom) {
                flow.partial = true;
                break;
            }
            ++flow.fullyVisible;
        }
        flow.y = y;
    }
    flow.next = i;
    return flow;
}

template <class List> YRect YListBoxT<List>::GetItemRect(int index)
{
    auto guard = ReadLock();
    const int n = Count();
    // Relies on the page found by the last UpdateScrollBar: an index outside it has no rectangle.
    if (n == 0 || index < m_firstVisible || int64_t(index) >= int64_t(m_firstVisible) + m_visible ||
        index >= n)
        return YListBoxKeys::kEmptyRect;
    const YRect client = ClientRect();
    const int c = Columns();
    const int64_t cw = ColumnWidthUsed();
    if (IsFixedHeight()) {
        // While not one whole row fits, no item gets a rectangle and Paint draws nothing.
        if (m_fullRows == 0)
            return YListBoxKeys::kEmptyRect;
        const int64_t k = int64_t(index) - m_firstVisible;
        const int64_t h = GetItemHeight();
        // Fixed rows run from left to right, then down. With 3 columns of 50, rows of 20, the
        // client at 0, 0 and item 9 first, item 14 has k = 5 and stands in column 2 of row 1: left
        // 100, top 20, right 149, bottom 39.
        const int64_t left = client.left + (k % c) * cw;
        const int64_t top = client.top + (k / c) * h;
        return {YListBoxKeys::Clamp32(left), YListBoxKeys::Clamp32(top),
                YListBoxKeys::Clamp32(left + cw - 1), YListBoxKeys::Clamp32(top + h - 1)};
    }
    int64_t x = client.left, y = client.top;
    int j = 0;
    // Variable heights have no formula, so the rows before index are measured again. Columns must
    // break by the same test as in FlowFrom, or rows would stand away from where the visible
    // counts put them.
    for (int i = m_firstVisible; i < n;) {
        const int h = MeasureItemHeight(i);
        if (y + h - 1 > client.bottom && j < c - 1) {
            x += cw;
            y = client.top;
            ++j;
            continue;
        }
        if (i == index)
            return {YListBoxKeys::Clamp32(x), YListBoxKeys::Clamp32(y),
                    YListBoxKeys::Clamp32(x + cw - 1), YListBoxKeys::Clamp32(y + h - 1)};
        if (y + h - 1 > client.bottom)
            break;
        ++i;
        y += h;
    }
    return YListBoxKeys::kEmptyRect;
}

template <class List> YRect YListBoxT<List>::GetCheckBoxRect(int index)
{
    auto guard = ReadLock();
    const YRect r = GetItemRect(index);
    if (r.IsEmpty())
        return r;
    YStyle* style = GetStyle();
    const int64_t s = style ? style->GetMetric(int(YStdMetric::ListBoxItemCheckBoxSize)) : 0;
    const int64_t h = IsFixedHeight() ? GetItemHeight() : MeasureItemHeight(index);
    const int64_t left = int64_t(r.left) + m_checkMargin;
    // Centred in the row with integer halves: a row at 40 of height 20 with a box of 13 gives 40 +
    // 10 - 6 = 44, so the box runs from 44 to 56.
    const int64_t top = int64_t(r.top) + h / 2 - s / 2;
    return {YListBoxKeys::Clamp32(left), YListBoxKeys::Clamp32(top),
            YListBoxKeys::Clamp32(left + s - 1), YListBoxKeys::Clamp32(top + s - 1)};
}

template <class List> int YListBoxT<List>::HitTestItem(int x, int y)
{
    auto guard = ReadLock();
    const int n = Count();
    if (n == 0)
        return -1;
    const YRect client = ClientRect();
    const int c = Columns();
    const int column =
        int(std::clamp<int64_t>((int64_t(x) - client.left) / ColumnWidthUsed(), 0, c - 1));
    const int64_t dy = int64_t(y) - client.top;
    int64_t index;
    if (IsFixedHeight()) {
        // With 3 columns and rows of 20, a point 45 pixels down in column 2 gives 2 + 2 * 3 = 8
        // past the first visible item. A point well above or below the client gives an index off
        // the page, which lets a drag scroll the list; less than one row above still counts as the
        // first row.
        index = column + (dy / GetItemHeight()) * c + m_firstVisible;
    } else {
        const int64_t range = int64_t(client.bottom) - client.top;
        // An item measured as nothing still counts as one pixel when stepping past the edges.
        auto firstHeight = [this] { return std::max(MeasureItemHeight(m_firstVisible), 1); };
        // Outside the client the distance is counted in heights of the first visible row, an
        // estimate that spares measuring rows off the page. With that row 20 high, 50 pixels above
        // gives two items before it.
        if (dy < 0) {
            index = dy / firstHeight() + m_firstVisible;
        } else if (dy > range) {
            index = (dy - range) / firstHeight() + m_visible + m_firstVisible;
        } else {
            index = m_firstVisible;
            bool found = false;
            // Each column before the hit one is walked in full, since the number of items it holds
            // depends on their heights; only in the hit column is dy compared.
            for (int j = 0; j <= column && !found; ++j) {
                int64_t sum = 0;
                while (sum < range && index < n) {
                    const int h = MeasureItemHeight(int(index));
                    if (sum + h - 1 > range)
                        break;
                    sum += h;
                    if (j == column && dy < sum) {
                        found = true;
                        break;
                    }
                    ++index;
                }
            }
            if (!found && column + 1 >= c)
                ++index;
        }
    }
    // Held to the list, so a point in the empty space far below the last row still yields the last
    // item.
    return int(std::clamp<int64_t>(index, 0, n - 1));
}

// ---- scrolling ----

template <class List> int YListBoxT<List>::GetFirstVisibleItem() const
{
    auto guard = ReadLock();
    return m_firstVisible;
}

template <class List> int YListBoxT<List>::GetVisibleCount() const
{
    auto guard = ReadLock();
    return m_visible;
}

template <class List> int YListBoxT<List>::GetFullyVisibleCount() const
{
    auto guard = ReadLock();
    return m_fullyVisible;
}

template <class List> void YListBoxT<List>::UpdateScrollBar()
{
    auto guard = WriteLock();
    const int n = Count();
    const int c = Columns();
    if (n == 0) {
        m_visible = m_fullyVisible = 0;
        m_firstVisible = 0;
        m_scrollBar->SetRange(0, 0, 0, 1, false);
        m_scrollBar->SetEnabled(false);
        return;
    }
    const YRect client = ClientRect();
    int32_t maximum;
    if (IsFixedHeight()) {
        const int64_t h = GetItemHeight();
        const int64_t height = int64_t(client.bottom) - client.top + 1;
        const int64_t rows = std::max<int64_t>(height / h, 0);
        // A client 105 high with rows of 20 and 2 columns holds 5 whole rows: 10 items fully
        // visible and, as 5 pixels remain, 12 visible. The counts are not cut to the number of
        // items, so loops over them must test the index as well.
        m_fullRows = YListBoxKeys::Clamp32(rows);
        m_fullyVisible = YListBoxKeys::Clamp32(rows * c);
        m_visible = YListBoxKeys::Clamp32(m_fullyVisible + (height % h != 0 ? c : 0));
        // With several columns the end is the item count rounded up to whole rows: 10 items in 3
        // columns give 3 * ((3 + 10 - 1) / 3) = 12.
        maximum = c > 1 ? YListBoxKeys::Clamp32(int64_t(c) * ((int64_t(c) + n - 1) / c)) : n - 1;
    } else {
        ColumnFlow flow = FlowFrom(m_firstVisible);
        m_visible = flow.visible;
        m_fullyVisible = flow.fullyVisible;
        if (flow.next >= n) {
            // The list ends on this page: pull the first item back until the page is full.
            if (c == 1) {
                int64_t y = flow.y;
                // Earlier rows are added as long as they fit into the space left: with a client
                // from 0 to 99, three rows of 20 on the page and more of 20 before them, y is 60
                // and the first item moves back by two.
                for (int k = m_firstVisible - 1; k >= 0; --k) {
                    const int h = MeasureItemHeight(k);
                    if (y + h - 1 > client.bottom)
                        break;
                    y += h;
                    ++m_visible;
                    ++m_fullyVisible;
                    m_firstVisible = k;
                }
            } else {
                for (int s = m_firstVisible - 1; s >= 0; --s) {
                    // With several columns one more item at the front can shift every column
                    // break, so each earlier start is laid out anew. It is kept while the list
                    // still ends whole on the page.
                    ColumnFlow earlier = FlowFrom(s);
                    if (earlier.partial || earlier.next < n)
                        break;
                    m_firstVisible = s;
                    m_visible = earlier.visible;
                    m_fullyVisible = earlier.fullyVisible;
                }
            }
        }
        m_fullyVisible = std::max(m_fullyVisible, 1);
        m_visible = std::max(m_visible, m_fullyVisible);
        maximum = n - 1;
    }
    m_scrollBar->SetRange(0, maximum, m_firstVisible, m_fullyVisible, false);
    // The position is read back so that the list and the bar agree on it, whatever the bar made of
    // the value.
    m_firstVisible = m_scrollBar->GetScrollPosition();
}

template <class List> void YListBoxT<List>::SetFirstVisibleItem(int index)
{
    {
        auto guard = WriteLock();
        const int n = Count();
        if (n == 0)
            return;
        const int64_t c = Columns(), fully = m_fullyVisible;
        int64_t first = index;
        if (IsFixedHeight() && c > 1) {
            // The first item stays at the start of a row. With 20 items, 3 columns and 12 fully
            // visible, a request for 16 becomes 15; 20 + 3 < 12 + 15, so it goes back to 3 * ((3 +
            // 20 - 12) / 3) = 9, where items 9 to 19 make the last page.
            first = c * (first / c);
            if (n + c < fully + first)
                first = c * ((c + n - fully) / c);
        } else if (n < first + fully) {
            first = n - fully;
        }
        first = std::clamp<int64_t>(first, 0, n - 1);
        // Ends an echo: when the bar notifies a position the list already has, nothing is
        // repainted and OnScroll is not raised.
        if (first == m_firstVisible)
            return;
        m_firstVisible = int32_t(first);
        Invalidate();
        UpdateScrollBar();
    }
    Raise(OnScroll);
}

template <class List> void YListBoxT<List>::EnsureItemVisible(int index)
{
    auto guard = WriteLock();
    const int n = Count();
    if (n == 0)
        return;
    index = std::clamp(index, 0, n - 1);
    if (m_fullyVisible == 0) {
        SetFirstVisibleItem(index);
    } else if (index < m_firstVisible) {
        SetFirstVisibleItem(index);
        Invalidate();
    } else if (int64_t(index) >= int64_t(m_firstVisible) + m_fullyVisible) {
        int before = m_firstVisible;
        // In one column this puts index last on the page: with 5 rows fully visible, item 7 needs
        // first item 7 - 5 + 1 = 3.
        SetFirstVisibleItem(YListBoxKeys::Clamp32(int64_t(index) - m_fullyVisible + 1));
        const int step = IsFixedHeight() ? Columns() : 1;
        // The jump used the counts of the old page. Higher rows on the new one can leave the item
        // still below it, so the first item goes on in steps; the loop ends as soon as a step no
        // longer moves it forward.
        while (int64_t(index) >= int64_t(m_firstVisible) + m_fullyVisible && m_fullyVisible > 0 &&
               m_firstVisible > before) {
            before = m_firstVisible;
            SetFirstVisibleItem(YListBoxKeys::Clamp32(int64_t(m_firstVisible) + step));
        }
        Invalidate();
    }
}

template <class List> void YListBoxT<List>::ScrollToScrollBar()
{
    SetFirstVisibleItem(m_scrollBar->GetScrollPosition());
}

template <class List> void YListBoxT<List>::RedrawItem(int index)
{
    auto guard = ReadLock();
    if (!Valid(index))
        return;
    const YRect r = GetItemRect(index);
    if (!r.IsEmpty())
        InvalidateRect(r);
}

// ---- refresh and size ----

template <class List> void YListBoxT<List>::Refresh()
{
    {
        auto guard = WriteLock();
        if (m_items) {
            const int n = m_items->GetCount();
            m_current = std::max(m_current, 0);
            // With kSkipDisabled a disabled current item gives way to the next enabled one after
            // it; when none follows, the last item is taken, enabled or not. An empty list ends
            // with 0, an index that is not valid, hence the Valid tests elsewhere.
            if (m_current < n) {
                while ((m_listFlags & kSkipDisabled) && m_current < n &&
                       !(Traits::GetFlags(*(*m_items)[m_current]) & YListItemFlags::kEnabled))
                    ++m_current;
                m_current = std::min(m_current, n - 1);
            } else {
                m_current = n - 1;
            }
            m_current = std::max(m_current, 0);
            m_anchor = std::clamp(m_anchor, 0, std::max(n - 1, 0));
            const YRect client = ClientRect();
            // Count and width are derived from each other: at 200 pixels, a computed count with
            // columns of 60 is 200 / 60 = 3, while a given count of 3 sets the width to 66.
            const int64_t width = int64_t(client.right) - client.left + 1;
            // Neither the count nor the width may reach 0: both divide.
            if (m_listFlags & kComputeColumnCount)
                m_columnCount = YListBoxKeys::Clamp32(std::max<int64_t>(width / ColumnWidthUsed(), 1));
            else
                m_columnWidth = YListBoxKeys::Clamp32(std::max<int64_t>(width / Columns(), 1));
            // Needs the column numbers just set, and comes before the RedrawItem below, whose
            // rectangle depends on the new page.
            UpdateScrollBar();
            // A multiple-selection list with nothing selected gets its current item selected,
            // without an event.
            if (IsMultiSelect() && GetFirstSelectedIndex() < 0 && Valid(m_current)) {
                Item& item = *(*m_items)[m_current];
                Traits::SetFlags(item, uint8_t(Traits::GetFlags(item) | YListItemFlags::kSelected));
                RedrawItem(m_current);
            }
        } else {
            m_scrollBar->SetRange(0, 0, 0, 1, false);
            m_scrollBar->SetEnabled(false);
        }
    }
    Invalidate();
}

template <class List> void YListBoxT<List>::OnSizeChanged()
{
    auto guard = WriteLock();
    YControl::OnSizeChanged();
    Refresh();
}

template <class List> void YListBoxT<List>::GetLayoutFlags(int& bits)
{
    bits = kStretchH | kStretchV;
}

template <class List> void YListBoxT<List>::GetMinimalClientSize(int& width, int& height)
{
    auto guard = ReadLock();
    YStyle* style = GetStyle();
    const int64_t box = style ? style->GetMetric(int(YStdMetric::ListBoxItemCheckBoxSize)) : 0;
    // Asks for a check box with its margins in each column: a box of 13, a margin of 4 and 2
    // columns make 42 pixels. Rows sized by their contents have a height field of 0 and so ask for
    // no height below.
    width = YListBoxKeys::Clamp32((box + 2 * int64_t(m_checkMargin)) * m_columnCount);
    const int64_t row =
        (m_listFlags & kAbsoluteItemHeight) ? m_itemHeight : ScaleY(m_itemHeight);
    height = YListBoxKeys::Clamp32(row * m_minimalVisibleRows);
}

// ---- painting ----

template <class List> void YListBoxT<List>::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    if (!m_items)
        return;
    const YRect client = ClientRect();
    const YRect previous = drawer.GetClipRect();
    const YRect clip = YRect::Intersect(previous, client);
    const int n = m_items->GetCount();
    for (int i = 0; i < m_visible; ++i) {
        const int m = m_firstVisible + i;
        if (m < 0 || m >= n)
            break;
        const YRect r = GetItemRect(m);
        if (r.top > client.bottom)
            break;
        const YRect area = YRect::Intersect(r, clip);
        if (area.IsEmpty())
            continue;
        // Each row is clipped to its own part of the client, so long content or a cut last row
        // cannot spill over its neighbours or the scroll bar. The caller's clip is put back at the
        // end.
        drawer.SetClipRect(area);
        DrawItem(drawer, r.left, r.top, r.right, r.bottom, m);
    }
    drawer.SetClipRect(previous);
}

template <class List>
void YListBoxT<List>::DrawItem(YDrawer& drawer, int left, int top, int right, int bottom,
                               int index)
{
    auto guard = ReadLock();
    if (!Valid(index))
        return;
    YStyle* style = GetStyle();
    Item& item = *(*m_items)[index];
    int flags = Traits::GetFlags(item);
    const bool current = index == m_current;
    // SetSelected writes no flag, so in single selection the current row gets the selected bit
    // here, in a local copy, for the style and the content.
    if (current && !IsMultiSelect())
        flags |= YListItemFlags::kSelected;
    int state = 0;
    GetDrawState(state);
    if (!(flags & YListItemFlags::kEnabled))
        state &= ~kDrawEnabled;
    const uint8_t saved = drawer.GetState();
    drawer.SetState(uint8_t(state));
    const YRect rect{left, top, right, bottom};
    int contentLeft = left;
    if (style)
        style->DrawItem(this, drawer, rect, flags, current);
    if (HasActiveCheckBox(index)) {
        const YRect box = GetCheckBoxRect(index);
        if (style)
            style->DrawCheckIcon(this, drawer, flags & YListItemFlags::kCheckMask, box);
        contentLeft = YListBoxKeys::Clamp32(int64_t(box.right) + m_checkMargin);
    }
    YContentDataRef content = Traits::GetContent(item, this, flags);
    DrawItemContent(drawer, content, contentLeft, top, right, bottom, state, index);
    drawer.SetState(saved);
}

template <class List>
void YListBoxT<List>::DrawItemContent(YDrawer& drawer, const YContentDataRef& content, int left,
                                      int top, int right, int bottom, int drawState, int)
{
    if (content.IsNull())
        return;
    const uint8_t saved = drawer.GetState();
    drawer.SetState(uint8_t(drawState));
    const YRect rect{YListBoxKeys::Clamp32(int64_t(left) + 2), top,
                     YListBoxKeys::Clamp32(int64_t(right) - 2), bottom};
    content->Paint(content, drawer, rect);
    drawer.SetState(saved);
}

// ---- input ----

template <class List> void YListBoxT<List>::OnItemMouse(YSystemEvent& event, int index)
{
    // A release changes nothing here, as the press has already made the selection; ProcessEvent
    // still passes it on, so an override can act on a completed click.
    if (event.kind == YSystemEvent::LeftUp)
        return;
    {
        auto guard = WriteLock();
        const int n = Count();
        // An index outside the list is dropped, not held to its ends: Up on the first row of one
        // column asks for -1 and leaves everything as it is.
        if (index < 0 || index >= n)
            return;
        if (!IsMultiSelect()) {
            SetSelected(index, true);
            return;
        }
        const bool ctrl = event.modifiers & Y_MODIFIER_CTRL;
        const bool shift = event.modifiers & Y_MODIFIER_SHIFT;
        auto setSelected = [this](int i, bool on) {
            Item& item = *(*m_items)[i];
            const uint8_t flags = Traits::GetFlags(item);
            const uint8_t next = on ? uint8_t(flags | YListItemFlags::kSelected)
                                    : uint8_t(flags & ~YListItemFlags::kSelected);
            if (next == flags)
                return false;
            Traits::SetFlags(item, next);
            return true;
        };
        // A plain or shift click on another row first clears the whole selection. A press on the
        // current item keeps it, so a group of selected rows can be dragged by that item.
        if (index != m_current && !ctrl) {
            bool any = false;
            for (int i = 0; i < n; ++i)
                any = setSelected(i, false) || any;
            if (any)
                Invalidate();
        }
        // The range runs from the anchor, which stays where it is, so later shift clicks measure
        // from the same row: with the anchor at 2, a shift click on 5 selects 2 to 5 and one on 3
        // then leaves 2 to 3. Ctrl together with Shift skips the clearing above and adds the
        // range.
        if (shift) {
            const int from = std::clamp(std::min(index, m_anchor), 0, n - 1);
            const int to = std::clamp(std::max(index, m_anchor), 0, n - 1);
            for (int i = from; i <= to; ++i)
                if (setSelected(i, true))
                    RedrawItem(i);
            RedrawItem(index);
            RedrawItem(m_current);
            m_current = index;
        } else if (ctrl) {
            Item& item = *(*m_items)[index];
            // The item's bit is flipped while the others keep theirs; SetSelected then makes it
            // the current item even when it has just been deselected.
            Traits::SetFlags(item, uint8_t(Traits::GetFlags(item) ^ YListItemFlags::kSelected));
            RedrawItem(index);
            SetSelected(index, false);
        } else {
            if (index != m_current && setSelected(index, true))
                RedrawItem(index);
            RedrawItem(index);
            SetSelected(index, false);
        }
    }
    // Raised once for all the changes above, also when no flag changed. Single selection does not
    // come here, since SetSelected has dealt with its event.
    Raise(OnSelectionChange);
}

// Serves mouse moves too when kSelectOnMove is set. The event position is turned into control
// coordinates by subtracting the origin, and the event counts as handled on every path, also
// beside the rows.
template <class List> bool YListBoxT<List>::ProcessPress(YSystemEvent& event)
{
    auto guard = WriteLock();
    m_moved = 0;
    const YPoint origin = GetOrigin();
    const int x = YListBoxKeys::Clamp32(int64_t(event.x) - origin.x);
    const int y = YListBoxKeys::Clamp32(int64_t(event.y) - origin.y);
    // HitTestItem gives the nearest item for any point, so points outside the client must be
    // stopped first.
    if (!ClientRect().Contains(x, y))
        return true;
    m_pressed = 1;
    const int index = HitTestItem(x, y);
    if (!Valid(index))
        return true;
    // A press on the box changes the check and leaves the selection as it is. The test for
    // LeftDown keeps a list that follows the mouse from toggling boxes as the pointer passes over
    // them.
    if (event.kind == YSystemEvent::LeftDown && HasActiveCheckBox(index) &&
        GetCheckBoxRect(index).Contains(x, y))
        ToggleItemCheck(index, true);
    else if ((m_listFlags & kSkipDisabled) &&
             !(Traits::GetFlags(*(*m_items)[index]) & YListItemFlags::kEnabled))
        return true;
    else
        OnItemMouse(event, index);
    return true;
}

// Claims the keys the list acts on when pressed, so that their release does not go on to the base
// class; the range test covers Page Up (33) to Down (40), with End, Home and the arrows between.
// ProcessEvent also sends here the presses it has no use for, and unclaimed keys go to YControl.
template <class List> bool YListBoxT<List>::ProcessKeyUp(YSystemEvent& event)
{
    switch (event.key) {
    case YListBoxKeys::kEnter:
        if (IsMultiSelect() || HasActiveCheckBox(m_current) || OnActivate.GetHandlerCount() > 0)
            return true;
        break;
    case YListBoxKeys::kSpace:
        if (IsMultiSelect() || HasActiveCheckBox(m_current))
            return true;
        break;
    default:
        if (event.key >= YListBoxKeys::kPageUp && event.key <= YListBoxKeys::kDown)
            return true;
        break;
    }
    return YControl::ProcessEvent(event);
}

template <class List> bool YListBoxT<List>::ProcessEvent(YSystemEvent& event)
{
    using namespace YListBoxKeys;
    if (Count() == 0)
        return YControl::ProcessEvent(event);
    const bool selectOnMove = m_listFlags & kSelectOnMove;
    const bool fixed = IsFixedHeight();
    switch (event.kind) {
    case YSystemEvent::LeftDown:
        return ProcessPress(event);
    case YSystemEvent::LeftUp: {
        bool moved = false;
        {
            auto guard = WriteLock();
            m_pressed = 0;
            moved = m_moved != 0;
            m_moved = 0;
        }
        // MoveItems has raised OnItemsMoving at each step of the drag; this reports its end once,
        // even when the button is released outside the client.
        if (moved)
            Raise(OnItemsMoved);
        const YPoint origin = GetOrigin();
        const int x = Clamp32(int64_t(event.x) - origin.x);
        const int y = Clamp32(int64_t(event.y) - origin.y);
        if (!ClientRect().Contains(x, y))
            return YControl::ProcessEvent(event);
        const int index = HitTestItem(x, y);
        if (Valid(index) && index == GetSelected())
            OnItemMouse(event, index);
        return true;
    }
    case YSystemEvent::MouseMove: {
        if (selectOnMove)
            return ProcessPress(event);
        auto guard = WriteLock();
        // Rows move as soon as the pointer reaches another row, not at the release. m_pressed is
        // set by a press inside the client and cleared by LeftUp.
        if (m_pressed && (m_listFlags & kItemMovable)) {
            const YPoint origin = GetOrigin();
            const int index = HitTestItem(Clamp32(int64_t(event.x) - origin.x),
                                          Clamp32(int64_t(event.y) - origin.y));
            if (Valid(index) && index != m_current)
                MoveItems(index);
        }
        return true;
    }
    case YSystemEvent::MouseWheel:
        if (selectOnMove)
            return true;
        // A displayed scroll bar takes the wheel and the selection stays. Without one the wheel
        // moves the selection: 2 steps from item 10 in 3 fixed columns go to 10 - 2 * 3 = 4.
        if (m_scrollBar && m_scrollBar->IsDisplayed()) {
            m_scrollBar->ProcessEvent(event);
        } else {
            const int64_t steps = int64_t(event.GetWheelSteps()) * (fixed ? Columns() : 1);
            OnItemMouse(event, Clamp32(int64_t(GetSelected()) - steps));
        }
        return true;
    case YSystemEvent::KeyDown: {
        const int current = GetSelected();
        // Fixed rows are numbered across, so the item below is a whole row of columns further on;
        // items of varying height are numbered down the column, where the next one is simply 1
        // further.
        const int step = fixed ? Columns() : 1;
        switch (event.key) {
        case kEnter:
        case kSpace:
            // Multiple selection comes first: there both keys flip the current row's selection,
            // and neither its check box nor OnActivate is reached.
            if (IsMultiSelect()) {
                if (Valid(current))
                    SetItemSelected(current, !(Traits::GetFlags(*GetItem(current)) &
                                               YListItemFlags::kSelected),
                                    true);
                return true;
            }
            if (HasActiveCheckBox(current)) {
                ToggleItemCheck(current, true);
                return true;
            }
            // Space has nothing else to do in a list; Enter activates.
            if (event.key == kEnter && Raise(OnActivate))
                return true;
            return ProcessKeyUp(event);
        case kPageUp:
            OnItemMouse(event, Clamp32(int64_t(current) - GetVisibleCount()));
            return true;
        case kPageDown:
            OnItemMouse(event, Clamp32(int64_t(current) + GetVisibleCount()));
            return true;
        case kEnd:
            OnItemMouse(event, Count() - 1);
            return true;
        case kHome:
            OnItemMouse(event, 0);
            return true;
        case kUp:
            OnItemMouse(event, Clamp32(int64_t(current) - step));
            return true;
        case kDown:
            OnItemMouse(event, Clamp32(int64_t(current) + step));
            return true;
        case kLeft:
        case kRight: {
            if (Columns() < 2)
                return true;
            const int sign = event.key == kLeft ? -1 : 1;
            if (fixed) {
                OnItemMouse(event, Clamp32(int64_t(current) + sign));
                return true;
            }
            // Without a fixed grid the neighbour is found by position: with columns 100 wide and
            // the current row from 100 to 199, Left tests the point at 149 - 100 = 49, level with
            // the row's top. In the first column Left goes to the first visible item, and in the
            // last column Right goes to the last visible one.
            const YRect r = GetItemRect(current);
            const YRect client = ClientRect();
            const int64_t cw = ColumnWidthUsed();
            const int64_t middle = (int64_t(r.left) + r.right) / 2;
            if (sign < 0) {
                if (r.left < client.left + cw)
                    OnItemMouse(event, GetFirstVisibleItem());
                else
                    OnItemMouse(event, HitTestItem(Clamp32(middle - cw), r.top));
            } else {
                if (r.right <= client.right - cw)
                    OnItemMouse(event, HitTestItem(Clamp32(middle + cw), r.top));
                else
                    OnItemMouse(event, Clamp32(int64_t(GetFirstVisibleItem()) +
                                               GetVisibleCount() - 1));
            }
            return true;
        }
        case kA:
            if (IsMultiSelect() && (event.modifiers & Y_MODIFIER_CTRL)) {
                SelectAll(true, true);
                return true;
            }
            return ProcessKeyUp(event);
        default:
            return ProcessKeyUp(event);
        }
    }
    case YSystemEvent::KeyUp:
        return ProcessKeyUp(event);
    default:
        return YControl::ProcessEvent(event);
    }
}

template <class List> void YListBoxT<List>::MoveItems(int index)
{
    {
        auto guard = WriteLock();
        const int n = Count();
        const int d = index - m_current;
        auto selected = [this](int j) {
            return (Traits::GetFlags(*(*m_items)[j]) & YListItemFlags::kSelected) != 0;
        };
        // Going up, rows are taken from the top, so a move does not disturb the places still to be
        // visited. next keeps rows from passing the top or each other: with 1 and 3 selected and d
        // = -2, row 1 is held to 0 and row 3 goes to 1.
        if (IsMultiSelect() && d < 0) {
            int next = 0;
            for (int j = 0; j < n; ++j) {
                if (!selected(j))
                    continue;
                const int t = std::max(j + d, next);
                m_items->Move(j, std::clamp(t, 0, n - 1));
                next = t + 1;
            }
        } else if (IsMultiSelect() && d > 0) {
            // The same from the bottom, with limit as the last free place. Of 5 rows with 2 and 4
            // selected and d = 1, row 4 stays at 4 and row 2 goes to 3.
            int limit = n - 1;
            for (int j = n - 1; j >= 0; --j) {
                if (!selected(j))
                    continue;
                const int t = std::min(j + d, limit);
                m_items->Move(j, std::clamp(t, 0, n - 1));
                limit = t - 1;
            }
        } else if (!IsMultiSelect()) {
            m_items->Move(m_current, index);
        }
        // The row under the pointer becomes the base for the next step of the drag; otherwise the
        // next distance would include this one again.
        m_current = m_anchor = index;
        EnsureItemVisible(index);
        Invalidate();
        m_moved = 1;
    }
    Raise(OnItemsMoving);
}

template <class List> void YListBoxT<List>::GetCursor(int x, int y, int& cursor, YCursor*& custom)
{
    {
        auto guard = ReadLock();
        const int index = HitTestItem(x, y);
        // The nearest row is not enough: the pointer must be inside the box itself. Elsewhere the
        // base class chooses the cursor.
        if (HasActiveCheckBox(index) && GetCheckBoxRect(index).Contains(x, y)) {
            const bool enabled = Traits::GetFlags(*(*m_items)[index]) & YListItemFlags::kEnabled;
            cursor = int(enabled ? YStdCursor::Link : YStdCursor::No);
            return;
        }
    }
    YControl::GetCursor(x, y, cursor, custom);
}

// ---- description, help and state ----

template <class List> void YListBoxT<List>::LoadFromXml(YXMLItem& item)
{
    YControl::LoadFromXml(item);
    auto guard = WriteLock();
    auto number = [&item](const char* name, int32_t& field) {
        // GetCachedAttribute takes no name, so it is read right after the HasAttribute that found
        // the value. An absent attribute leaves the field as it was.
        if (item.HasAttribute(name))
            field = int32_t(item.GetCachedAttribute().ToInt64());
    };
    auto flag = [&item, this](const char* name, uint8_t bit) {
        if (item.HasAttribute(name))
            SetListFlag(bit, item.GetCachedAttribute().ToInt64() != 0);
    };
    flag("multiselect", kMultiSelect);
    flag("selectonmove", kSelectOnMove);
    flag("itemchecks", kItemChecks);
    flag("itemmovable", kItemMovable);
    number("itemheight", m_itemHeight);
    number("columncount", m_columnCount);
    number("columnwidth", m_columnWidth);
    // Comes after the column width, from which a Refresh made by this call computes the count.
    if (item.HasAttribute("computecolumncount"))
        SetComputeColumnCount(item.GetCachedAttribute().ToInt64() != 0);
    number("minvisiblerows", m_minimalVisibleRows);
    if (item.HasAttribute("selected"))
        SetSelected(int(item.GetCachedAttribute().ToInt64()), false);
}

template <class List> void YListBoxT<List>::WriteHelp(YXMLItem& item)
{
    YControl::WriteHelp(item);
    const bool multi = IsMultiSelect();
    item.SetAttribute("controlname",
                      YTranslate(multi ? "Multi-selection listbox" : "Listbox", YString()));
    auto line = [&item](const char* text) {
        item.AddSubItem("controlitem")->text = YTranslate(text, YString());
    };
    line("<control>Left mouse button</control> selects an item. If you click on a check-box, "
         "the item will be checked/unchecked.");
    if (m_listFlags & kItemMovable)
        line("<control>Left mouse button drag</control> changes the order of items by moving "
             "selected item(s).");
    line("<control>Mouse-wheel</control> scrolls the view.");
    line("<control>Arrow keys</control>, <control>page-up</control> and "
         "<control>page-down</control> move the selection.");
    line("<control>Space</control> checks or unchecks selected item(s).");
    line("<control>Home</control> key selects the first item, <control>End</control> selects "
         "the last one.");
    if (multi) {
        line("<control>Click with Ctrl</control> switches items selection state.");
        line("<control>Click with Shift</control> selects all items from the clicked one to the "
             "selected one.");
    }
}

template <class List> bool YListBoxT<List>::HasHelpContent()
{
    return true;
}

template <class List> bool YListBoxT<List>::SaveState(YXMLItem& item)
{
    bool saved = YControl::SaveState(item);
    if constexpr (Traits::kHasText) {
        auto guard = ReadLock();
        // Items are stored by their texts, not their indices, so the state still fits a list
        // filled in another order. A current item without a text is not saved.
        if (Valid(m_current)) {
            const YString text = Traits::GetText(*(*m_items)[m_current]);
            if (!text.IsEmpty()) {
                item.SetAttribute("selected", text);
                saved = true;
            }
        }
        const bool checks = m_listFlags & kItemChecks;
        if (checks || IsMultiSelect()) {
            const int n = Count();
            for (int i = 0; i < n; ++i) {
                const Item& entry = *(*m_items)[i];
                const YString text = Traits::GetText(entry);
                if (text.IsEmpty())
                    continue;
                const uint8_t flags = Traits::GetFlags(entry);
                const int check = checks ? flags & YListItemFlags::kCheckMask : 0;
                const bool selected = IsMultiSelect() && (flags & YListItemFlags::kSelected);
                // Items that are neither checked nor selected are left out; LoadState clears all
                // states first, so they come back that way.
                if (check == 0 && !selected)
                    continue;
                YXMLItem* child = item.AddSubItem("item");
                child->SetAttribute("id", text);
                if (check != 0)
                    child->SetIntAttribute("check", check);
                if (selected)
                    child->SetAttribute("selected", "1");
                saved = true;
            }
        }
    }
    return saved;
}

template <class List> void YListBoxT<List>::LoadState(YXMLItem& item)
{
    YControl::LoadState(item);
    auto guard = WriteLock();
    ResetItemStates();
    // The bar's own saved range gives way to the list's.
    UpdateScrollBar();
    if constexpr (Traits::kHasText) {
        if (!m_items)
            return;
        if (item.HasAttribute("selected")) {
            // A text no longer in the list gives -1, which SetSelected rejects, so the current
            // item stays.
            const int index = FindItemByText(item.GetCachedAttribute());
            SetSelected(index, true);
        }
        if (!(m_listFlags & kItemChecks) && !IsMultiSelect())
            return;
        for (YXMLItem* child : item.GetChildren()) {
            if (child->GetName() != "item")
                continue;
            const int index = FindItemByText(child->GetAttribute("id", YString()));
            if (index < 0)
                continue;
            // A saved check is applied only where the list shows a box for the item, and
            // SetItemSelected does nothing in single selection, so attributes the present list
            // flags do not support are passed over.
            if (HasActiveCheckBox(index))
                SetItemCheck(index, int(child->GetAttribute("check", "0").ToInt64()), true);
            SetItemSelected(index, child->GetAttribute("selected", "0").ToInt64() != 0, true);
        }
    }
}
