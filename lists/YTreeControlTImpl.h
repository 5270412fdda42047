/*
 * Keeps no list of rows: display order is walked over the items' child, sibling and parent links
 * by NextOf and PreviousOf, starting from the root or from m_firstVisible. UpdateScrollBar is the
 * layout pass; it defaults the selection, counts the rows and sets the bar, and m_countsValid
 * tells whether those counters may still be used for short moves. Input runs from ProcessEvent
 * through the hit tests to the selection, open and check methods, and on to EnsureVisible and the
 * top row. Methods call one another with their guards held, so the same thread must be able to
 * take the lock again.
 */
#pragma once
// Member definitions of YTreeControlT<Item>; included only by the sources that instantiate it.
#include "controls/YScrollBar.h"
#include "core/YEnumNames.h"
#include "core/YSystemEvent.h"
#include "core/YTranslationTable.h"
#include "drawer/YDrawer.h"
#include "io/xml/YXMLItem.h"
#include "lists/YTreeControlT.h"
#include "ui/YControlEnums.h"
#include "ui/YLayoutSide.h"
#include "ui/YStyle.h"
#include "ui/YWindows.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace YTreeControlDetail {

// The values are the Windows virtual key codes, compared with event.key in ProcessEvent.
constexpr int kEnter = 13, kSpace = 32, kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36,
              kUp = 38, kDown = 40;

// Decimal text read as a signed 64-bit integer, clamped to 32 bits.
inline int32_t ReadInt(YXMLItem& element, const char* name, int32_t fallback)
{
    // GetCachedAttribute takes no name, so it has to follow directly on the HasAttribute call that
    // found the attribute.
    if (!element.HasAttribute(name))
        return fallback;
    // The clamp comes before the cast: 3000000000 gives 2147483647 instead of wrapping to a
    // negative number.
    return int32_t(std::clamp<int64_t>(element.GetCachedAttribute().ToInt64(), INT32_MIN,
                                       INT32_MAX));
}

} // namespace YTreeControlDetail

template <class Item>
YTreeControlT<Item>::YTreeControlT(YControl* parent, const YString& name) : YControl(parent, name)
{
    SetFlag(YControlFlag::PressedLook, false);
    SetControlType(YControlType::TreeControl);
    m_itemHeight = DefaultItemHeight();
    YStyle* style = GetStyle();
    // Kept in the unit the style delivers and used as pixels by GetCheckBoxRect, unlike
    // m_itemHeight, which GetRowHeight scales at use. Without a style the box is 12 wide.
    m_checkBoxSize = style ? style->GetMetric(int(YStdMetric::TreeItemCheckBoxSize)) : 12;
    m_scrollBar = new YScrollBar(this, "VScrollBar", YScrollBar::kVertical, 0, 100, 0, 10, 1);
    auto* layout = new YLayoutRight(this);
    layout->AddControlNoSpace(m_scrollBar);
    // Button rows that owners put along the tree's edges (the directory tree's panel) take their
    // strips first: the bar stands beside the rows, in what they leave.
    SetTrailingLayout(layout);
    // The handler is static and gets the tree back as its target, so the object passed here must
    // be the tree itself.
    m_scrollBar->GetNotifyEvent().Connect(this, &YTreeControlT::OnScrollBarNotify);
    ResetSizeFromStyle();
}

template <class Item> YTreeControlT<Item>::~YTreeControlT()
{
    if (m_root && (m_treeFlags & kOwnsRoot))
        Traits::Delete(m_root);
    // Selection and top row point into the tree just deleted, so the three pointers are dropped
    // together.
    m_root = m_selected = m_firstVisible = nullptr;
}

template <class Item> int YTreeControlT<Item>::DefaultItemHeight()
{
    // The style's metric is scaled already; the item height is scaled where it is used.
    YStyle* style = GetStyle();
    // At a scale of 2, a metric of 32 pixels is kept as 16 and GetRowHeight makes 32 of it again;
    // kept as 32, it would end up as 64.
    return style ? ToStyleUnitsY(style->GetMetric(int(YStdMetric::DefaultTreeItemHeight))) : 16;
}

template <class Item> void YTreeControlT<Item>::OnScrollBarNotify(YEventTarget* target,
                                                                  const YOnNotifyParams*)
{
    // OnScrollBarNotify is connected with the tree as target, which is what makes the two
    // downcasts valid.
    static_cast<YTreeControlT*>(static_cast<YControl*>(target))->ScrollToScrollBar();
}

// ---- YControl's operations ----

template <class Item> void YTreeControlT<Item>::LoadFromXml(YXMLItem& item)
{
    using YTreeControlDetail::ReadInt;
    YControl::LoadFromXml(item);
    auto guard = WriteLock();
    // The attributes are optional; a missing one leaves the value set by the constructor or an
    // earlier load.
    if (item.HasAttribute("showroot")) {
        const bool on = item.GetCachedAttribute().ToInt64() != 0;
        // Changes one bit and leaves the others: with the initial flags 6, showroot 0 gives 4, so
        // the tree still owns its root.
        m_treeFlags = uint8_t(on ? m_treeFlags | kShowRoot : m_treeFlags & ~kShowRoot);
    }
    if (item.HasAttribute("itemchecks")) {
        const bool on = item.GetCachedAttribute().ToInt64() != 0;
        m_treeFlags = uint8_t(on ? m_treeFlags | kItemChecks : m_treeFlags & ~kItemChecks);
    }
    // A height of 0 or less (or no number at all) would leave rows without pixels.
    const int32_t height = ReadInt(item, "itemheight", m_itemHeight);
    m_itemHeight = height > 0 ? height : DefaultItemHeight();
    // Taken as it comes, even when negative; GetMinimalClientSize does the limiting.
    m_minimalVisibleRows = ReadInt(item, "minvisiblerows", m_minimalVisibleRows);
}

template <class Item> void YTreeControlT<Item>::GetMinimalClientSize(int& width, int& height)
{
    auto guard = ReadLock();
    width = 0;
    // Multiplied in 64 bits and then limited: 2 rows of 16 pixels ask for 32, a negative row count
    // for 0, and a huge one for INT32_MAX instead of an overflowed product.
    height = int(std::clamp<int64_t>(int64_t(GetRowHeight()) * m_minimalVisibleRows, 0, INT32_MAX));
}

template <class Item> void YTreeControlT<Item>::GetLayoutFlags(int& bits)
{
    bits = kStretchH | kStretchV;
}

template <class Item> void YTreeControlT<Item>::OnSizeChanged()
{
    auto guard = WriteLock();
    YControl::OnSizeChanged();
    // Another height means another number of rows that fit, so counters, top row and bar range are
    // worked out anew.
    UpdateScrollBar();
}

template <class Item> void YTreeControlT<Item>::Refresh()
{
    auto guard = WriteLock();
    // The layout pass may move the top row or default the selection, so it runs before the repaint
    // is requested.
    UpdateScrollBar();
    Invalidate();
}

template <class Item> void YTreeControlT<Item>::WriteHelp(YXMLItem& item)
{
    YControl::WriteHelp(item);
    item.SetAttribute("controlname", YTranslate("Tree-control"));
    static const char* const lines[] = {
        "<control>Left mouse button</control> selects an item. If you click on a check-box, the "
        "item will be checked/unchecked.",
        "<control>Mouse-wheel</control>, <control>up</control> and <control>down</control> arrow "
        "keys, <control>page-up</control> and <control>page-down</control> move the selection.",
        "<control>Enter</control> opens/closes selected item.",
        "<control>Space</control> checks or unchecks selected item.",
        "<control>Home</control> key selects the topmost item, <control>End</control> selects the "
        "last one.",
    };
    for (const char* line : lines)
        item.AddSubItem("controlitem")->text = YTranslate(line);
}

template <class Item> bool YTreeControlT<Item>::HasHelpContent()
{
    return true;
}

template <class Item>
void YTreeControlT<Item>::GetCursor(int x, int y, int& cursor, YCursor*& custom)
{
    {
        // The inner block releases this read lock before the base method is called.
        auto guard = ReadLock();
        // These are the hit tests the clicks use, so the link cursor appears where ClickCheckBox
        // or ClickExpandBox would take the click.
        if (HitCheckBox({x, y}) || HitExpandBox({x, y})) {
            cursor = int(YStdCursor::Link);
            custom = nullptr;
            return;
        }
    }
    YControl::GetCursor(x, y, cursor, custom);
}

// ---- the tree ----

template <class Item> void YTreeControlT<Item>::SetRoot(Item* root)
{
    auto guard = WriteLock();
    // Without this test an owned root set a second time would be deleted and then used again.
    if (root == m_root)
        return;
    Item* old = m_root;
    // The pointers into the old tree are cleared before it is deleted, so nothing reached from
    // Delete finds them still set.
    m_root = nullptr;
    m_selected = m_firstVisible = nullptr;
    m_countsValid = false;
    if (old && (m_treeFlags & kOwnsRoot))
        Traits::Delete(old);
    m_root = root;
    // Before the window exists there is nothing to lay out; the counters stay marked stale until a
    // layout pass runs.
    if (IsWindowCreated())
        Refresh();
}

template <class Item> Item* YTreeControlT<Item>::GetRoot() const
{
    auto guard = ReadLock();
    return m_root;
}

template <class Item> void YTreeControlT<Item>::Clear()
{
    auto guard = WriteLock();
    Item* old = m_root;
    m_root = m_selected = m_firstVisible = nullptr;
    m_countsValid = false;
    if (old && (m_treeFlags & kOwnsRoot))
        Traits::Delete(old);
    // Unlike SetRoot, this runs the layout pass whether or not the window exists.
    Refresh();
}

template <class Item> void YTreeControlT<Item>::SetItemHeight(int32_t height)
{
    auto guard = WriteLock();
    if (height <= 0)
        height = DefaultItemHeight();
    // Compared after the default has been filled in, so passing 0 while the default is in force
    // changes nothing.
    if (height == m_itemHeight)
        return;
    m_itemHeight = height;
    m_countsValid = false;
    if (IsWindowCreated()) {
        // With both pointers null, the layout pass in Refresh starts again at the first item and
        // selects it, without raising OnSelectionChanged. Before the window exists, selection and
        // top row are kept.
        m_firstVisible = m_selected = nullptr;
        Refresh();
    }
}

template <class Item> int32_t YTreeControlT<Item>::GetItemHeight() const
{
    auto guard = ReadLock();
    return m_itemHeight;
}

template <class Item> uint8_t YTreeControlT<Item>::GetTreeFlags() const
{
    auto guard = ReadLock();
    return m_treeFlags;
}

template <class Item> void YTreeControlT<Item>::SetTreeFlags(uint8_t flags)
{
    auto guard = WriteLock();
    // Replaces all bits, ownership included, so a caller that wants to change one bit starts from
    // GetTreeFlags. Neither layout nor repaint happens here; the caller follows with Refresh to
    // see the change.
    m_treeFlags = flags;
    m_countsValid = false;
}

// The lower bound of 1 matters beyond drawing: GetItemAt, ComputeVisibleRows and Paint divide by
// this height.
template <class Item> int YTreeControlT<Item>::GetRowHeight()
{
    // A scale that rounds the height to nothing still leaves every row one pixel.
    return std::max(1, ScaleY(m_itemHeight));
}

// ---- links ----

template <class Item> bool YTreeControlT<Item>::IsBelow(const Item* item, const Item* ancestor) noexcept
{
    // Starts at the parent, so an item does not count as below itself, and a null item is below
    // nothing. Callers that mean "this item or below" test for equality as well.
    for (const Item* p = item ? item->parent : nullptr; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

template <class Item> Item* YTreeControlT<Item>::LastChild(Item* item)
{
    const int count = Traits::GetChildCount(*item);
    // Null when there are no children, even if HasChildren said yes; the walks that descend
    // through last children test for it and stop there.
    return count > 0 ? Traits::GetChild(*item, count - 1) : nullptr;
}

template <class Item> bool YTreeControlT<Item>::IsItemDisplayed(const Item* item) const
{
    if (!item || !m_root)
        return false;
    if (item == m_root)
        return ShowsRoot();
    for (const Item* p = item->parent; p; p = p->parent) {
        // A hidden root needs no open flag: its children are the top level, just as GetFirstItem
        // begins with them.
        if (p == m_root && !ShowsRoot())
            return true;
        if (!IsOpen(p))
            return false;
    }
    return true;
}

template <class Item> void YTreeControlT<Item>::LeaveSubtree(Item* item)
{
    m_countsValid = false;
    // Only items strictly below are moved, onto item itself, which stays displayed when it closes.
    // No event is raised for this change of selection.
    if (IsBelow(m_selected, item)) {
        // Asked for while the old row is still in display order, because InvalidateItem finds the
        // rectangle by walking that order.
        InvalidateItem(m_selected);
        m_selected = item;
        InvalidateItem(item);
    }
    if (IsBelow(m_firstVisible, item))
        m_firstVisible = item;
}

template <class Item> void YTreeControlT<Item>::CloseItem(Item* item)
{
    // Must come before Close, which may drop the children and would leave the selection or the top
    // row pointing at deleted items.
    LeaveSubtree(item);
    Traits::Close(*item);
}

// ---- events ----

template <class Item> void YTreeControlT<Item>::RaiseSelectionChanged()
{
    // Without a YWindows to raise it through, the event is dropped and not kept for later; the two
    // raisers below do the same.
    if (YWindows* windows = Windows())
        OnSelectionChanged.Raise(windows, YOnNotifyParams{nullptr, this});
}

template <class Item>
void YTreeControlT<Item>::RaiseItemEvent(YEvent<YOnItemParams<Item*>>& event, Item* item)
{
    if (YWindows* windows = Windows())
        event.Raise(windows, YOnItemParams<Item*>{nullptr, this, item});
}

template <class Item> void YTreeControlT<Item>::RaiseFirstVisibleChanged()
{
    if (YWindows* windows = Windows())
        OnFirstVisibleChanged.Raise(windows, YOnNotifyParams{nullptr, this});
}

// ---- selection, view, opening, checking ----

template <class Item> Item* YTreeControlT<Item>::GetSelected() const
{
    auto guard = ReadLock();
    return m_selected;
}

template <class Item> void YTreeControlT<Item>::SetSelected(Item* item, bool notify)
{
    auto guard = WriteLock();
    // Selecting the same item again raises nothing, even with notify.
    if (item == m_selected)
        return;
    // InvalidateItem ignores null and rows outside the view, so neither the old nor the new
    // selection needs a test. A null item clears the selection.
    InvalidateItem(m_selected);
    m_selected = item;
    InvalidateItem(item);
    // Raised last, under the write lock, so a handler that asks for the selection gets the new
    // one.
    if (notify)
        RaiseSelectionChanged();
}

template <class Item> void YTreeControlT<Item>::EnsureVisible(Item* item)
{
    auto guard = WriteLock();
    if (!item)
        return;
    int64_t distance = 0;
    // The short way: an item a few pages off is found from the top row, without counting from the
    // first row of the tree. An item already in view needs no move.
    if (DistanceFromTop(item, distance)) {
        if (distance < 0) {
            // An item above the view becomes the top row.
            MoveFirstVisible(item, distance);
        } else if (distance >= m_visibleRows) {
            Item* top = m_firstVisible;
            // Brings the item to the last full row. With 10 visible rows and a distance of 12, the
            // top moves 3 rows and the item ends at index 9. NextOf cannot run out here, since the
            // item was found further on.
            for (int64_t steps = distance - m_visibleRows + 1; steps > 0; --steps)
                top = NextOf(top);
            MoveFirstVisible(top, distance - m_visibleRows + 1);
        }
        return;
    }
    const int32_t row = GetItemRow(item);
    const int64_t n = int64_t(row) - m_firstVisibleIndex;
    // Covers an item above the view, one hidden under a closed ancestor (row -1) and a tree
    // without visible rows. SetFirstVisibleItem opens the path to it.
    if (row < 0 || n < 0 || m_visibleRows <= 0) {
        SetFirstVisibleItem(item);
    } else if (n >= m_visibleRows) {
        Item* top = GetFirstVisibleItem();
        // The same step count as above, but the counters may be stale here, so the walk has to
        // watch for the end of the tree.
        for (int64_t steps = n - m_visibleRows + 1; steps > 0 && top; --steps) {
            Item* next = NextOf(top);
            if (!next)
                break;
            top = next;
        }
        SetFirstVisibleItem(top);
    }
}

template <class Item> void YTreeControlT<Item>::SetFirstVisibleItem(Item* item)
{
    auto guard = WriteLock();
    const YRect client = ClientRect();
    // No rows yet, or a control not yet given a finite height.
    const int64_t height = int64_t(client.bottom) - client.top + 1;
    if (height <= 0 || height > INT32_MAX || !item)
        return;
    // The already current top row needs no work, and a hidden root cannot be a row.
    if (item == GetFirstVisibleItem() || (item == m_root && !ShowsRoot()))
        return;
    m_firstVisible = item;
    m_countsValid = false;
    SetOpenPath(item, true);
    // The item does not have to stay on top: near the end, the layout pass moves the top row back
    // until the view is full. With 100 rows and 10 visible, asking for row 95 ends with row 90 on
    // top.
    Refresh();
    RaiseFirstVisibleChanged();
}

template <class Item> void YTreeControlT<Item>::SetOpenPath(Item* item, bool open)
{
    auto guard = WriteLock();
    if (!item)
        return;
    // Collected before anything closes, because closing may drop items whose parent links the
    // climb still needs.
    std::vector<Item*> ancestors;
    for (Item* p = item->parent; p; p = p->parent)
        ancestors.push_back(p);
    // Nearest first: closing one may drop the items below it, never the ones above.
    for (Item* p : ancestors) {
        if (!open)
            CloseItem(p);
        else if (!IsOpen(p)) {
            p->flags |= YTreeItemFlags::kOpen;
            // Marked stale only when a flag really changed. MoveFirstVisible relies on this to
            // learn whether the path was open already.
            m_countsValid = false;
        }
    }
    // Requests a repaint but no layout pass; whoever needs new counters calls Refresh afterwards.
    Invalidate();
}

template <class Item> void YTreeControlT<Item>::ToggleOpen(Item* item)
{
    auto guard = WriteLock();
    // An item without children neither toggles nor raises the event.
    if (!item || !Traits::HasChildren(*item))
        return;
    m_countsValid = false;
    if (IsOpen(item)) {
        CloseItem(item);
    } else {
        item->flags |= YTreeItemFlags::kOpen;
        // The last child is brought into view first and the item second, so the item wins when
        // both do not fit. With 10 visible rows and 30 children, the first call pushes the item
        // out at the top and the second makes it the top row.
        if (Item* last = LastChild(item))
            EnsureVisible(last);
        EnsureVisible(item);
    }
    Refresh();
    // Raised after the layout pass, so a handler finds counters that match the new state.
    RaiseItemEvent(OnOpenChanged, item);
}

template <class Item> void YTreeControlT<Item>::ToggleCheck(Item* item)
{
    auto guard = WriteLock();
    // A disabled item keeps its check. Whether the item has a check box is not tested here;
    // HitCheckBox and the Space key do that first.
    if (!item || !(item->flags & YTreeItemFlags::kEnabled))
        return;
    // Any state other than clear goes to clear, and clear goes to 1.
    const bool wasClear = (item->flags & YTreeItemFlags::kCheckMask) == 0;
    item->flags = (item->flags & ~YTreeItemFlags::kCheckMask) | (wasClear ? 1 : 0);
    InvalidateItem(item);
    RaiseItemEvent(OnCheckChanged, item);
}

template <class Item> void YTreeControlT<Item>::PageDown()
{
    auto guard = WriteLock();
    if (!m_root || !m_selected)
        return;
    // The loop moves m_selected without SetSelected, so the old and the new row are invalidated by
    // hand, and the event is raised once for the whole page.
    InvalidateItem(m_selected);
    // Moves by the number of full rows and stops at the last item. The event follows even if the
    // selection could not move.
    for (int32_t i = 0; i < m_visibleRows; ++i) {
        Item* next = NextOf(m_selected);
        if (!next)
            break;
        m_selected = next;
    }
    InvalidateItem(m_selected);
    EnsureVisible(m_selected);
    RaiseSelectionChanged();
}

template <class Item> void YTreeControlT<Item>::PageUp()
{
    auto guard = WriteLock();
    if (!m_root || !m_selected)
        return;
    InvalidateItem(m_selected);
    // The mirror of PageDown: stops at the first displayed item, where PreviousOf returns null.
    for (int32_t i = 0; i < m_visibleRows; ++i) {
        Item* previous = PreviousOf(m_selected);
        if (!previous)
            break;
        m_selected = previous;
    }
    InvalidateItem(m_selected);
    EnsureVisible(m_selected);
    RaiseSelectionChanged();
}

template <class Item> void YTreeControlT<Item>::RemoveItem(Item* item, bool notify)
{
    auto guard = WriteLock();
    if (!item)
        return;
    m_countsValid = false;
    if (item == m_root) {
        // Done while the root still exists, since a handler may look at the tree and the old row
        // is looked up for its repaint.
        SetSelected(nullptr, notify);
        // After the repaint of the old selection, which may have filled the top row in again.
        m_firstVisible = nullptr;
        Item* old = m_root;
        m_root = nullptr;
        if (m_treeFlags & kOwnsRoot)
            Traits::Delete(old);
        Refresh();
        return;
    }
    // Found first, so an item of another tree (or none) leaves this one as it was.
    Item* parent = item->parent;
    int index = -1;
    if (parent) {
        // Searches the children the parent holds now, without asking Traits to supply any.
        const auto& children = parent->children;
        for (int i = 0; i < children.GetCount(); ++i)
            if (children[i] == item) {
                index = i;
                break;
            }
    }
    // Rejects an item without a parent, one its parent does not list and one from another tree,
    // before anything has been changed.
    if (index < 0 || (parent != m_root && !IsBelow(parent, m_root)))
        YThrowIndexOutOfRange();
    if (m_selected == item || IsBelow(m_selected, item)) {
        // The new selection is the row above the removed one: the last displayed item under the
        // previous sibling, or the parent if there is no such sibling. Removing C after an open B
        // with children B1 and B2 selects B2.
        Item* before = parent;
        if (item->previous) {
            before = item->previous;
            while (IsOpen(before) && Traits::HasChildren(*before)) {
                Item* last = LastChild(before);
                if (!last)
                    break;
                before = last;
            }
        }
        // Comes before the unlinking, because the repaint of the old row still walks over the
        // item.
        SetSelected(before, notify);
    }
    // A top row that goes away is left null, and GetFirstVisibleItem then starts again at the
    // first item.
    if (m_firstVisible == item || IsBelow(m_firstVisible, item))
        m_firstVisible = nullptr;
    // NextOf and PreviousOf follow the sibling links while other walks use the child list, so both
    // are mended before the item is deleted.
    if (item->previous)
        item->previous->next = item->next;
    if (item->next)
        item->next->previous = item->previous;
    // With its links cut, the item no longer leads to its former neighbours or parent when Delete
    // gets it.
    item->previous = item->next = nullptr;
    item->parent = nullptr;
    parent->children.Remove(index);
    Traits::Delete(item);
    Refresh();
}

// ---- display order ----

template <class Item> Item* YTreeControlT<Item>::GetFirstItem()
{
    auto guard = ReadLock();
    if (!m_root)
        return nullptr;
    if (ShowsRoot())
        return m_root;
    // A hidden root's children are shown whether or not it is marked open.
    return Traits::GetChildCount(*m_root) > 0 ? Traits::GetChild(*m_root, 0) : nullptr;
}

template <class Item> Item* YTreeControlT<Item>::GetNextItem(Item* item)
{
    auto guard = ReadLock();
    return NextOf(item);
}

template <class Item> Item* YTreeControlT<Item>::GetPreviousItem(Item* item)
{
    auto guard = ReadLock();
    return PreviousOf(item);
}

template <class Item> Item* YTreeControlT<Item>::NextOf(Item* item)
{
    if (!item)
        return nullptr;
    // An open item is followed by its first child. The count is tested too, since HasChildren
    // alone does not promise a child to return.
    if (IsOpen(item) && Traits::HasChildren(*item) && Traits::GetChildCount(*item) > 0)
        return Traits::GetChild(*item, 0);
    // Otherwise the next row is the next sibling of the item or of its nearest ancestor that has
    // one. If C is the last child of B and B the last child of A, C is followed by A's next
    // sibling. The climb stops at m_root, so siblings of the root are not entered.
    for (Item* p = item; p && p != m_root; p = p->parent)
        if (p->next)
            return p->next;
    return nullptr;
}

template <class Item> Item* YTreeControlT<Item>::PreviousOf(Item* item)
{
    if (!item)
        return nullptr;
    if (Item* p = item->previous) {
        // The row above a sibling's successor is the deepest last child reached through open
        // items, not the sibling itself, unless that one is closed or empty.
        while (IsOpen(p) && Traits::HasChildren(*p)) {
            Item* last = LastChild(p);
            if (!last)
                break;
            p = last;
        }
        return p;
    }
    // The first child of a hidden root is the first row; without this test the walk would step
    // onto the undisplayed root.
    if (item->parent == m_root && !ShowsRoot())
        return nullptr;
    return item->parent;
}

template <class Item> Item* YTreeControlT<Item>::GetLastItem()
{
    auto guard = ReadLock();
    // Walks from the top row instead of the first one: the end is the same and the way shorter. An
    // empty tree gives null, as NextOf accepts null.
    Item* last = GetFirstVisibleItem();
    while (Item* next = NextOf(last))
        last = next;
    return last;
}

template <class Item> Item* YTreeControlT<Item>::GetFirstVisibleItem()
{
    // A write lock, because a null top row is filled in here. Null is a normal state that stands
    // for the first item.
    auto guard = WriteLock();
    if (!m_root)
        return nullptr;
    if (!m_firstVisible)
        m_firstVisible = GetFirstItem();
    return m_firstVisible;
}

template <class Item> int32_t YTreeControlT<Item>::GetItemRow(Item* item)
{
    auto guard = ReadLock();
    if (!item)
        return -1;
    int32_t row = 0;
    // Costs a walk over the displayed rows up to the item, which is why scrolling tries
    // DistanceFromTop first.
    for (Item* p = GetFirstItem(); p; p = NextOf(p), ++row)
        if (p == item)
            return row;
    return -1;
}

template <class Item> Item* YTreeControlT<Item>::GetItemAtRow(int32_t row)
{
    auto guard = ReadLock();
    if (row < 0)
        return nullptr;
    Item* p = GetFirstItem();
    for (; p && row > 0; --row)
        p = NextOf(p);
    return p;
}

template <class Item> int32_t YTreeControlT<Item>::GetVisibleIndex(Item* item)
{
    auto guard = ReadLock();
    if (!item)
        return -1;
    Item* p = GetFirstVisibleItem();
    // The bound includes m_visibleRows itself, for the partly visible row at the bottom. In 205
    // pixels with rows of 20 there are 10 full rows, and index 10 is the strip of 5 pixels below
    // them.
    for (int32_t i = 0; p && i <= m_visibleRows; ++i, p = NextOf(p))
        if (p == item)
            return i;
    return -1;
}

template <class Item> int32_t YTreeControlT<Item>::GetItemRect(Item* item, YRect& rect)
{
    auto guard = ReadLock();
    const int32_t index = GetVisibleIndex(item);
    if (index < 0)
        return -1;
    const YRect client = ClientRect();
    const int64_t h = GetRowHeight();
    const int64_t top = client.top + int64_t(index) * h;
    // The edges are inclusive: with a client top of 5 and rows of 20, index 2 covers 45 to 64.
    rect = {client.left, int32_t(std::min<int64_t>(top, INT32_MAX)), client.right,
            int32_t(std::min<int64_t>(top + h - 1, INT32_MAX))};
    return index;
}

template <class Item> Item* YTreeControlT<Item>::GetItemAt(int y)
{
    auto guard = ReadLock();
    const YRect client = ClientRect();
    // Needed before the division, which rounds toward zero: a point 3 pixels above the rows would
    // otherwise hit the first one. There is no lower limit, so ProcessEvent tests the client
    // rectangle itself.
    if (!m_root || y < client.top)
        return nullptr;
    int64_t rows = (int64_t(y) - client.top) / GetRowHeight();
    Item* p = GetFirstVisibleItem();
    for (; p && rows > 0; --rows)
        p = NextOf(p);
    return p;
}

template <class Item> void YTreeControlT<Item>::InvalidateItem(Item* item)
{
    auto guard = ReadLock();
    YRect rect;
    if (item && GetItemRect(item, rect) >= 0)
        InvalidateRect(rect);
}

template <class Item> Item* YTreeControlT<Item>::FindItemByData(Item* start, const void* data)
{
    auto guard = ReadLock();
    if (!start)
        return nullptr;
    // Pre-order without recursion: a deep tree must not exhaust the stack.
    std::vector<Item*> pending{start};
    while (!pending.empty()) {
        Item* item = pending.back();
        pending.pop_back();
        if (Traits::GetData(*item) == data)
            return item;
        // Pushed last to first, so the first child is taken next and the order stays pre-order.
        // Reading children directly finds the items held now and does not ask Traits for more.
        for (int i = item->children.GetCount() - 1; i >= 0; --i)
            pending.push_back(item->children[i]);
    }
    return nullptr;
}

// ---- layout pass ----

template <class Item> int32_t YTreeControlT<Item>::ComputeVisibleRows()
{
    auto guard = ReadLock();
    const YRect client = ClientRect();
    // The bottom edge belongs to the rectangle, hence the 1: edges 0 and 204 are 205 pixels high.
    const int64_t height = int64_t(client.bottom) - client.top + 1;
    // Counts full rows: 205 pixels with rows of 20 give 10.
    return height <= 0 ? 0 : int32_t(height / GetRowHeight());
}

template <class Item> void YTreeControlT<Item>::CountItems()
{
    auto guard = WriteLock();
    Item* top = GetFirstVisibleItem();
    int32_t count = 0, inUse = 0, topIndex = 0;
    bool counting = false;
    // One walk yields the total, the index of the top row and the rows from it to the end. With 12
    // displayed, the top at index 8 and 10 visible rows, 4 are in use.
    for (Item* p = GetFirstItem(); p; p = NextOf(p)) {
        if (p == top) {
            topIndex = count;
            counting = true;
        }
        if (counting)
            ++inUse;
        ++count;
    }
    m_displayedCount = count;
    m_firstVisibleIndex = topIndex;
    // Uses m_visibleRows, so ComputeVisibleRows must have been stored before this runs.
    m_rowsInUse = std::min(inUse, m_visibleRows);
    m_countsValid = true;
}

template <class Item> bool YTreeControlT<Item>::DistanceFromTop(Item* item, int64_t& distance)
{
    // A hidden top row has no place in display order, so distances from it would mean nothing.
    if (!m_countsValid || !m_root || !m_firstVisible || m_visibleRows <= 0 ||
        !IsItemDisplayed(m_firstVisible))
        return false;
    // Two pages either way covers a page step and a line step from anywhere in the view.
    const int64_t reach = 2 * int64_t(m_visibleRows) + 2;
    // With 10 visible rows, the search ends 22 rows below the top and then 22 above it. An item
    // further away yields false, and the caller counts from the first row.
    int64_t n = 0;
    for (Item* p = m_firstVisible; p && n <= reach; p = NextOf(p), ++n)
        if (p == item) {
            distance = n;
            return true;
        }
    // Rows above the top get negative distances, beginning with -1 for the one directly above.
    n = -1;
    for (Item* p = PreviousOf(m_firstVisible); p && -n <= reach; p = PreviousOf(p), --n)
        if (p == item) {
            distance = n;
            return true;
        }
    return false;
}

template <class Item> void YTreeControlT<Item>::MoveFirstVisible(Item* top, int64_t delta)
{
    // The layout pass would find the same count and only a moved index, unless it has more to do:
    // a selection to default, a size changed, a view to fill up or a control not yet arranged.
    const int64_t index = int64_t(m_firstVisibleIndex) + delta;
    const YRect client = ClientRect();
    const int64_t height = int64_t(client.bottom) - client.top + 1;
    // Too few rows after the new top also take the long way: with 100 rows, 10 visible and index
    // 95, 5 remain, and only the layout pass moves the top back to fill the view.
    if (!m_countsValid || delta == 0 || !top || !m_selected || height <= 0 ||
        height > INT32_MAX || !GetFlag(YControlFlag::Arranged) ||
        ComputeVisibleRows() != m_visibleRows || index < 0 ||
        int64_t(m_displayedCount) - index < m_visibleRows || (top == m_root && !ShowsRoot())) {
        SetFirstVisibleItem(top);
        return;
    }
    m_firstVisible = top;
    // Normally finds the path open and changes nothing. If it has to open an ancestor, it clears
    // m_countsValid and the moved index can no longer be used.
    SetOpenPath(top, true);
    if (!m_countsValid) {
        // An ancestor was opened after all: count the whole tree.
        Refresh();
        RaiseFirstVisibleChanged();
        return;
    }
    m_firstVisibleIndex = int32_t(index);
    // Holds because the test above sent any position with fewer rows left to the full layout pass.
    m_rowsInUse = m_visibleRows;
    if (m_scrollBar)
        m_scrollBar->SetRange(0, m_displayedCount - 1, m_firstVisibleIndex, m_visibleRows, false);
    Invalidate();
    RaiseFirstVisibleChanged();
}

template <class Item> bool YTreeControlT<Item>::FillUpFirstVisible()
{
    auto guard = WriteLock();
    const YRect client = ClientRect();
    if (int64_t(client.bottom) - client.top + 1 <= 0 || !m_root || !GetFirstVisibleItem())
        return false;
    bool moved = false;
    // Moves the top up one row for each empty row at the bottom and stops at the first item. True
    // tells UpdateScrollBar that the counters must be taken again.
    for (int32_t i = m_rowsInUse; i < m_visibleRows; ++i) {
        Item* previous = PreviousOf(m_firstVisible);
        if (!previous)
            break;
        m_firstVisible = previous;
        moved = true;
    }
    return moved;
}

template <class Item> void YTreeControlT<Item>::UpdateScrollBar()
{
    auto guard = WriteLock();
    const YRect client = ClientRect();
    // Without height the counters, the selection and the bar are left as they are.
    if (int64_t(client.bottom) - client.top + 1 <= 0)
        return;
    bool defaulted = false;
    if (!m_selected) {
        // Set directly, so the default selection raises no OnSelectionChanged.
        m_selected = GetFirstItem();
        defaulted = m_selected != nullptr;
    }
    // A top row hidden by a closed ancestor gives way to its nearest displayed ancestor.
    if (m_firstVisible && !IsItemDisplayed(m_firstVisible)) {
        // If no ancestor is displayed either, the top row becomes null and CountItems gets the
        // first item instead.
        Item* p = m_firstVisible;
        while (p && !IsItemDisplayed(p))
            p = p->parent;
        m_firstVisible = p;
    }
    // Repeats until the top row stays put. After a move either the view is full or the top is the
    // first item, so the following round ends the loop.
    do {
        m_visibleRows = ComputeVisibleRows();
        if (m_visibleRows == 0)
            return;
        CountItems();
    } while (FillUpFirstVisible());
    // EnsureVisible may move the top row and, through Refresh, enter this method again. The nested
    // call finds a selection already set.
    if (defaulted || !GetFlag(YControlFlag::Arranged))
        EnsureVisible(m_selected);
    // Set last and from the members, so the bar shows the result of any nested pass as well.
    if (m_scrollBar)
        m_scrollBar->SetRange(0, m_displayedCount - 1, m_firstVisibleIndex, m_visibleRows, false);
}

template <class Item> void YTreeControlT<Item>::ScrollToScrollBar()
{
    auto guard = WriteLock();
    if (!m_scrollBar)
        return;
    const int32_t position = m_scrollBar->GetScrollPosition();
    // A bar moved by a few pages walks from the top row, not from the first row of the tree.
    const int64_t delta = int64_t(position) - m_firstVisibleIndex;
    // The range matches the one in DistanceFromTop: with 10 visible rows, up to 22 rows either way
    // are walked from the top row.
    if (m_countsValid && m_firstVisible && m_visibleRows > 0 && position >= 0 &&
        position < m_displayedCount && std::abs(delta) <= 2 * int64_t(m_visibleRows) + 2 &&
        IsItemDisplayed(m_firstVisible)) {
        Item* item = m_firstVisible;
        for (int64_t i = delta; i > 0 && item; --i)
            item = NextOf(item);
        for (int64_t i = delta; i < 0 && item; ++i)
            item = PreviousOf(item);
        // A position equal to the current top index is finished here without a repaint.
        if (item) {
            if (delta != 0)
                MoveFirstVisible(item, delta);
            return;
        }
    }
    // A long jump walks from the first row. A position past the end finds no item and leaves the
    // view alone.
    if (Item* item = GetItemAtRow(position))
        SetFirstVisibleItem(item);
}

// This getter and the three below return the numbers of the last layout pass or short move. After
// a change without Refresh they still describe the earlier state.
template <class Item> int32_t YTreeControlT<Item>::GetVisibleRows() const
{
    auto guard = ReadLock();
    return m_visibleRows;
}

template <class Item> int32_t YTreeControlT<Item>::GetDisplayedCount() const
{
    auto guard = ReadLock();
    return m_displayedCount;
}

template <class Item> int32_t YTreeControlT<Item>::GetFirstVisibleIndex() const
{
    auto guard = ReadLock();
    return m_firstVisibleIndex;
}

template <class Item> int32_t YTreeControlT<Item>::GetRowsInUse() const
{
    auto guard = ReadLock();
    return m_rowsInUse;
}

// ---- geometry and hit tests ----

template <class Item> int YTreeControlT<Item>::GetLevel(Item* item) const
{
    // A shown root pushes everything in by one level, which leaves a column to its left for its
    // own expand box. An item of depth 1 is at level 2 then, and at level 1 under a hidden root.
    return int(item->depth) + (ShowsRoot() ? 1 : 0);
}

template <class Item> int YTreeControlT<Item>::GetItemX(Item* item)
{
    const YRect client = ClientRect();
    // With the initial margin of 2 and indent of 14, an item at level 2 starts 30 pixels right of
    // the client's left edge.
    return int(std::clamp<int64_t>(int64_t(client.left) + m_leftMargin +
                                       int64_t(m_indent) * GetLevel(item),
                                   INT32_MIN, INT32_MAX));
}

template <class Item> YRect YTreeControlT<Item>::GetCheckBoxRect(Item* item, int rowTop)
{
    auto guard = ReadLock();
    const YRect client = ClientRect();
    const int x = GetItemX(item);
    // Centres the box in the row: at row top 40 with rows of 20 and a box of 12, it covers 44 to
    // 55 below the client top.
    const int top = client.top + rowTop + GetRowHeight() / 2 - m_checkBoxSize / 2;
    return {x, top, x + m_checkBoxSize - 1, top + m_checkBoxSize - 1};
}

template <class Item> Item* YTreeControlT<Item>::HitCheckBox(const YPoint& point)
{
    auto guard = ReadLock();
    if (!m_root || !ItemChecks())
        return nullptr;
    Item* item = GetItemAt(point.y);
    if (!item || !(item->flags & YTreeItemFlags::kHasCheckBox))
        return nullptr;
    const int64_t x = GetItemX(item);
    // Only x is compared, so the full height of the row counts as a hit, not just the drawn box.
    return point.x >= x && point.x <= x + m_checkBoxSize ? item : nullptr;
}

template <class Item> Item* YTreeControlT<Item>::HitExpandBox(const YPoint& point)
{
    auto guard = ReadLock();
    if (!m_root)
        return nullptr;
    Item* item = GetItemAt(point.y);
    if (!item || !Traits::HasChildren(*item))
        return nullptr;
    const int64_t x = GetItemX(item);
    // The indent column left of the item takes the click, not just the drawn cross. At level 2
    // with the initial measures, that is 16 to 30 from the client's left edge, while the cross is
    // drawn around 21.
    return point.x >= x - m_indent && point.x <= x ? item : nullptr;
}

template <class Item> bool YTreeControlT<Item>::ClickCheckBox(const YPoint& point)
{
    auto guard = WriteLock();
    Item* item = HitCheckBox(point);
    if (!item)
        return false;
    ToggleCheck(item);
    // True even when ToggleCheck ignored a disabled item: the click is used up and does not go on
    // to select the row.
    return true;
}

template <class Item> bool YTreeControlT<Item>::ClickExpandBox(const YPoint& point)
{
    auto guard = WriteLock();
    Item* item = HitExpandBox(point);
    if (!item)
        return false;
    ToggleOpen(item);
    return true;
}

// ---- input ----

template <class Item> bool YTreeControlT<Item>::ProcessEvent(YSystemEvent& event)
{
    using namespace YTreeControlDetail;
    auto guard = WriteLock();
    // Without a tree all events go to the base class, so the cases below can count on a root.
    if (!m_root)
        return YControl::ProcessEvent(event);
    switch (event.kind) {
    case YSystemEvent::LeftDown:
    case YSystemEvent::LeftDoubleClick: {
        // The hit tests expect control coordinates, so the control's origin is taken off the
        // event's position.
        const YPoint origin = GetOrigin();
        const YPoint point{event.x - origin.x, event.y - origin.y};
        // Points outside the rows' area are left to the base class; GetItemAt would still find a
        // row for a point below it.
        if (!ClientRect().Contains(point.x, point.y))
            return YControl::ProcessEvent(event);
        // The boxes come before the row, so a click on one does not select the item. Where their
        // ranges meet, the check box wins. A double click on a box toggles it again, as it takes
        // the same way.
        if (ClickCheckBox(point) || ClickExpandBox(point))
            return true;
        if (Item* item = GetItemAt(point.y)) {
            SetSelected(item, true);
            if (event.kind == YSystemEvent::LeftDoubleClick)
                ToggleOpen(item);
        }
        return true;
    }
    case YSystemEvent::MouseWheel: {
        // With a displayed bar the wheel goes to it; otherwise it moves the selection.
        if (m_scrollBar && m_scrollBar->IsDisplayed()) {
            m_scrollBar->ProcessEvent(event);
            return true;
        }
        const int steps = event.GetWheelSteps();
        if (!m_selected || steps == 0)
            return true;
        // A negative step count goes toward the end of the tree. The selection moves one row per
        // event, however many steps it reports.
        if (Item* item = steps < 0 ? NextOf(m_selected) : PreviousOf(m_selected)) {
            SetSelected(item, true);
            EnsureVisible(item);
        }
        return true;
    }
    case YSystemEvent::KeyDown:
        switch (event.key) {
        case kSpace:
            if (!m_selected)
                return true;
            // Without a usable check box, Space opens and closes the item as Enter does.
            if (ItemChecks() && (m_selected->flags & YTreeItemFlags::kHasCheckBox))
                ToggleCheck(m_selected);
            else
                ToggleOpen(m_selected);
            return true;
        case kEnter:
            if (m_selected)
                ToggleOpen(m_selected);
            return true;
        case kPageUp:
            PageUp();
            return true;
        case kPageDown:
            PageDown();
            return true;
        case kEnd:
        case kHome: {
            Item* item = event.key == kEnd ? GetLastItem() : GetFirstItem();
            SetSelected(item, true);
            // For End this asks for the last item on top; the layout pass then moves the top back
            // until the view is full.
            SetFirstVisibleItem(item);
            return true;
        }
        case kUp:
        case kDown: {
            if (!m_selected)
                return true;
            Item* item = event.key == kDown ? NextOf(m_selected) : PreviousOf(m_selected);
            if (item) {
                SetSelected(item, true);
                EnsureVisible(item);
            }
            return true;
        }
        default:
            return YControl::ProcessEvent(event);
        }
    // Releases of the keys handled above are used up as well, so the base class does not see half
    // of a key stroke.
    case YSystemEvent::KeyUp:
        switch (event.key) {
        case kEnter: case kSpace: case kPageUp: case kPageDown: case kEnd: case kHome: case kUp:
        case kDown:
            return true;
        default:
            return YControl::ProcessEvent(event);
        }
    default:
        return YControl::ProcessEvent(event);
    }
}

// ---- painting ----

template <class Item> void YTreeControlT<Item>::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    if (!m_root)
        return;
    const YRect client = ClientRect();
    const YRect saved = drawer.GetClipRect();
    const YRect clip = YRect::Intersect(saved, client);
    if (clip.IsEmpty())
        return;
    drawer.SetClipRect(clip);
    const int64_t h = GetRowHeight();
    // Rows are numbered from the top of the view: a clip from 40 to 79 with rows of 20 needs rows
    // 2 and 3. The rows before that are walked over but not drawn.
    const int64_t first = (int64_t(clip.top) - client.top) / h;
    const int64_t last = (int64_t(clip.bottom) - client.top) / h;
    const YPoint origin{client.left, client.top};
    Item* item = GetFirstVisibleItem();
    for (int64_t i = 0; i <= last && item; ++i, item = NextOf(item)) {
        if (i < first)
            continue;
        const int64_t top = client.top + i * h;
        const YRect row{client.left, int32_t(std::min<int64_t>(top, INT32_MAX)), client.right,
                        int32_t(std::min<int64_t>(top + h - 1, INT32_MAX))};
        const YRect area = YRect::Intersect(row, clip);
        if (area.IsEmpty())
            continue;
        // Narrowed to the row's own part of the clip, so a long text or a line cannot spill into
        // neighbouring rows.
        drawer.SetClipRect(area);
        DrawItem(drawer, row.left + 2, row.top, row.right - 2, row.bottom, origin, item);
    }
    // The caller's clip is put back; the returns above leave before it has been changed.
    drawer.SetClipRect(saved);
}

template <class Item>
void YTreeControlT<Item>::DrawItem(YDrawer& drawer, int left, int top, int right, int bottom,
                                   const YPoint& origin, Item* item)
{
    auto guard = ReadLock();
    YStyle* style = GetStyle();
    if (!style || !item)
        return;
    const bool enabled = (item->flags & YTreeItemFlags::kEnabled) != 0;
    int state = 0;
    GetDrawState(state);
    // A disabled item is drawn disabled even while the control itself is enabled.
    if (!enabled)
        state &= ~kDrawEnabled;
    const uint8_t savedState = drawer.GetState();
    drawer.SetState(uint8_t(state));
    // The low byte of the item's flags goes to the style and the content. The selected bit is
    // added for enabled items only, while the style's last argument reports the selection for
    // disabled ones too.
    const int flags = int(item->flags & 0xFF) |
                      (enabled && item == m_selected ? YTreeItemFlags::kSelected : 0);
    style->DrawItem(this, drawer, {left, top, right, bottom}, flags, item == m_selected);

    const int level = GetLevel(item);
    const int x = origin.x + m_leftMargin + m_indent * level;
    const bool withCheck = ItemChecks() && (item->flags & YTreeItemFlags::kHasCheckBox);
    YRect checkRect;
    int contentLeft = x;
    if (withCheck) {
        // GetCheckBoxRect wants the row top relative to the client, so the origin is taken off
        // here.
        checkRect = GetCheckBoxRect(item, top - origin.y);
        // At x 30 with a box of 12, the box ends at 41 and the content starts at 45.
        contentLeft = checkRect.right + m_checkGap;
    }
    if (m_lines) {
        // The connecting line stands in the column left of the item: at level 2, 2 + 14 + 5 = 21
        // from the origin.
        int lx = origin.x + m_leftMargin + m_indent * (level - 1) + m_lineOffset;
        const int my = (top + bottom) / 2;
        // Runs through the row when another sibling follows and ends at the middle for the last
        // one, which makes the corner.
        style->DrawTreeLine(this, drawer, lx, top, lx, item->next ? bottom : my);
        style->DrawTreeLine(this, drawer, lx, my, x - m_lineGap, my);
        if (Traits::HasChildren(*item)) {
            const int half = m_expandBoxSize / 2;
            style->DrawTreeCross(this, drawer,
                                 {lx - half, my - half, lx - half + m_expandBoxSize,
                                  my - half + m_expandBoxSize},
                                 lx, my, IsOpen(item));
        }
        // Goes one column left per ancestor and draws a line through the row where that ancestor
        // still has a sibling below. A hidden root has no column, so the climb ends before it.
        for (Item* p = item->parent; p; p = p->parent) {
            if (p == m_root && !ShowsRoot())
                break;
            lx -= m_indent;
            if (p->next)
                style->DrawTreeLine(this, drawer, lx, top, lx, bottom);
            if (p == m_root)
                break;
        }
    }
    YContentDataRef content;
    Traits::GetContent(*item, content, this, flags);
    if (!content.IsNull())
        content->Paint(content, drawer, {contentLeft, top, right, bottom});
    if (withCheck)
        style->DrawCheckIcon(this, drawer, flags & YTreeItemFlags::kCheckMask, checkRect);
    drawer.SetState(savedState);
}

// ---- state ----

template <class Item> bool YTreeControlT<Item>::SaveCheck(Item* item, YXMLItem& element)
{
    // A clear check is not written; LoadItem takes a missing attribute as 0.
    if (!ItemChecks() || (item->flags & YTreeItemFlags::kCheckMask) == 0)
        return false;
    element.SetAttribute("check", "1");
    return true;
}

template <class Item>
bool YTreeControlT<Item>::SavePath(Item* item, YXMLItem& element, const YString& name)
{
    auto guard = ReadLock();
    if (!item)
        return false;
    std::vector<YString> texts;
    // Collected from the item upward and written in reverse, since FindPath descends from the
    // root. The root is left out, and an item without text leaves a gap in the path.
    for (Item* p = item; p && p != m_root; p = p->parent) {
        YString text = Traits::GetText(*p, this);
        if (!text.IsEmpty())
            texts.push_back(text);
    }
    // Added even when there are no steps: for a selected root the empty path remains, and FindPath
    // turns it back into the root.
    YXMLItem* path = element.AddSubItem(name);
    for (auto it = texts.rbegin(); it != texts.rend(); ++it)
        path->AddSubItem("item")->SetAttribute("id", *it);
    return !texts.empty();
}

template <class Item> bool YTreeControlT<Item>::SaveItem(Item* item, YXMLItem& element)
{
    const bool wrote = SaveCheck(item, element);
    bool result = wrote;
    if (IsOpen(item)) {
        element.SetAttribute("open", "1");
        result = true;
    } else if (!ItemChecks()) {
        // Without check boxes nothing is kept below a closed item. With them the walk goes on,
        // because a closed item may hold checked children.
        return wrote;
    }
    // Only the children the item holds now: saving never fills an item.
    for (int i = 0; i < item->children.GetCount(); ++i) {
        Item* child = item->children[i];
        YString text = Traits::GetText(*child, this);
        if (text.IsEmpty())
            continue;
        YXMLItem* sub = element.AddSubItem("item");
        // The element has to exist before the child can write into it, so it is added first and
        // removed again when there was nothing to save.
        if (SaveItem(child, *sub)) {
            sub->SetAttribute("id", text);
            result = true;
        } else {
            sub->Remove();
        }
    }
    return result;
}

template <class Item> bool YTreeControlT<Item>::SaveState(YXMLItem& item)
{
    // Exclusive: a hidden root is marked open here.
    auto guard = WriteLock();
    // Old content goes first, before the base class writes its own part, so nothing from an
    // earlier save is mixed in.
    item.DeleteChildren();
    while (item.GetAttributes().GetCount() > 0) {
        // The name is copied, because removing the attribute takes away the entry it is read from.
        const YString name = item.GetAttributes()[0]->name;
        item.RemoveAttribute(name);
    }
    item.text = YString();
    const bool r0 = YControl::SaveState(item);
    const bool r1 = SavePath(m_selected, item, "selected");
    const bool r2 = SavePath(m_root ? GetFirstVisibleItem() : nullptr, item, "firstvisible");
    if (m_root) {
        // SaveItem would otherwise stop at a closed root when there are no check boxes, although
        // its children are on screen.
        if (!ShowsRoot())
            m_root->flags |= YTreeItemFlags::kOpen;
        SaveItem(m_root, item);
    }
    return r0 || r1 || r2;
}

template <class Item> int32_t YTreeControlT<Item>::FindChildByText(Item* item, const YString& text)
{
    if (!item || text.IsEmpty())
        return -1;
    const int count = Traits::GetChildCount(*item);
    int32_t folded = -1;
    for (int i = 0; i < count; ++i) {
        const YString own = Traits::GetText(*Traits::GetChild(*item, i), this);
        if (own == text)
            return i;
        // Remembers the first match that ignores case while the search for an identical text goes
        // on. With children "readme" and "README", the text "README" gives 1 and "Readme" gives 0.
        if (folded < 0 && YString::CompareNoCase(own, text) == 0)
            folded = i;
    }
    return folded;
}

template <class Item> void YTreeControlT<Item>::LoadItem(Item* item, YXMLItem& element)
{
    m_countsValid = false;
    if (ItemChecks()) {
        // A missing attribute clears the check and, below, closes the item, so an element
        // describes its item completely.
        const int64_t check = element.GetAttribute("check", "0").ToInt64();
        item->flags = (item->flags & ~YTreeItemFlags::kCheckMask) |
                      (check & YTreeItemFlags::kCheckMask);
    }
    const bool open = (element.GetAttribute("open", "0").ToInt64() & 0xFF) != 0;
    if (open)
        item->flags |= YTreeItemFlags::kOpen;
    else
        item->flags &= ~YTreeItemFlags::kOpen;
    for (int i = 0; i < element.GetChildCount(); ++i) {
        YXMLItem* sub = element.GetChild(i);
        if (YString::CompareNoCase(sub->GetName(), "item") != 0)
            continue;
        // Elements without an id or with a text no child has are skipped together with everything
        // below them.
        const int32_t index = FindChildByText(item, sub->GetAttribute("id", YString()));
        if (index >= 0)
            LoadItem(Traits::GetChild(*item, index), *sub);
    }
}

template <class Item> Item* YTreeControlT<Item>::FindPath(YXMLItem& element, const YString& name)
{
    auto guard = WriteLock();
    if (!m_root)
        return nullptr;
    // A state without the path names no item; the state being read is never written to.
    YXMLItem* path = element.FindSubItem(name);
    if (!path)
        return nullptr;
    Item* result = m_root;
    for (int i = 0; i < path->GetChildCount(); ++i) {
        YXMLItem* step = path->GetChild(i);
        if (YString::CompareNoCase(step->GetName(), "item") != 0)
            continue;
        const int32_t index = FindChildByText(result, step->GetAttribute("id", YString()));
        // The walk ends at the deepest item still found: for a path A, B, C with B gone, the
        // result is A.
        if (index < 0)
            break;
        result = Traits::GetChild(*result, index);
    }
    return result;
}

template <class Item> void YTreeControlT<Item>::ResetItemStates(Item* item)
{
    if (!item)
        return;
    m_countsValid = false;
    std::vector<Item*> pending{item};
    while (!pending.empty()) {
        Item* p = pending.back();
        pending.pop_back();
        // Reset comes before the children are read, so the walk goes on over the children that are
        // left after it.
        Traits::Reset(*p);
        for (int i = 0; i < p->children.GetCount(); ++i)
            pending.push_back(p->children[i]);
    }
}

template <class Item> void YTreeControlT<Item>::LoadState(YXMLItem& item)
{
    auto guard = WriteLock();
    YControl::LoadState(item);
    if (!m_root)
        return;
    // Forgotten before the items are reset and loaded, so neither pointer is kept across those
    // changes.
    m_selected = m_firstVisible = nullptr;
    m_countsValid = false;
    // The state names only items that had something to save; the others must go back to their
    // defaults first.
    ResetItemStates(m_root);
    LoadItem(m_root, item);
    // Looked up after LoadItem, when the open and check states are in place, so a handler of the
    // event sees the restored tree.
    if (Item* selected = FindPath(item, "selected"))
        SetSelected(selected, true);
    Item* top = FindPath(item, "firstvisible");
    // Set without a layout pass. The counters stay stale until the next one, which also replaces a
    // top row hidden under a closed ancestor.
    if (top && !(top == m_root && !ShowsRoot()))
        m_firstVisible = top;
}
