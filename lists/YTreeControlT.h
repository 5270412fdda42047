#pragma once
// YTreeControlT<Item>: the tree view. One row per displayed item of a tree of items, indented by
// level, with connecting lines, expand boxes, optional check boxes and one selected item, scrolled
// by a vertical scroll bar and drawn through the style. The item type supplies the records and a
// few operations (lists/YTreeItemTraits.h); the member definitions live in
// lists/YTreeControlTImpl.h, which the item type's source includes to instantiate the template.
#include "core/YEvent.h"
#include "core/YPoint.h"
#include "core/YRect.h"
#include "lists/YTreeItemTraits.h"
#include "ui/YControl.h"

#include <cstdint>

class YScrollBar;
class YXMLItem;

template <class Item> class YTreeControlT : public YControl {
public:
    using Traits = YTreeItemTraits<Item>;

    // The tree's own option bits.
    static constexpr uint8_t kItemChecks = 1, kShowRoot = 2, kOwnsRoot = 4;

    YTreeControlT(YControl* parent, const YString& name);
    // Deletes the root with its subtree when the tree owns it.
    ~YTreeControlT() override;

    void LoadFromXml(YXMLItem& item) override;
    void GetMinimalClientSize(int& width, int& height) override;
    void GetLayoutFlags(int& bits) override;
    void OnSizeChanged() override;
    void Paint(YDrawer& drawer) override;
    void Refresh() override;
    void WriteHelp(YXMLItem& item) override;
    bool HasHelpContent() override;
    bool ProcessEvent(YSystemEvent& event) override;
    // x, y relative to the control.
    void GetCursor(int x, int y, int& cursor, YCursor*& custom) override;
    bool SaveState(YXMLItem& item) override;
    void LoadState(YXMLItem& item) override;

    // One row: left..right and top..bottom in drawer coordinates, origin the client rectangle's
    // top left corner.
    virtual void DrawItem(YDrawer& drawer, int left, int top, int right, int bottom,
                          const YPoint& origin, Item* item);
    // The item's check and open state and its saved children into element; whether anything was
    // written for the item or below it.
    virtual bool SaveItem(Item* item, YXMLItem& element);
    virtual void LoadItem(Item* item, YXMLItem& element);

    // ---- the tree ----
    // Deletes the old root when owned; forgets selection and top row.
    void SetRoot(Item* root);
    Item* GetRoot() const;
    void Clear();
    // Style units; 0 or less stands for the style's default.
    void SetItemHeight(int32_t height);
    int32_t GetItemHeight() const;
    // Rows the minimal height makes room for ("minvisiblerows").
    void SetMinimalVisibleRows(int32_t rows) noexcept { m_minimalVisibleRows = rows; }
    uint8_t GetTreeFlags() const;
    void SetTreeFlags(uint8_t flags);
    // The row height in pixels, never below 1.
    int GetRowHeight();

    // ---- selection, view, opening, checking ----
    Item* GetSelected() const;
    // Repaints and (with notify) raises OnSelectionChanged when it changes; does not scroll.
    void SetSelected(Item* item, bool notify);
    void EnsureVisible(Item* item);
    void SetFirstVisibleItem(Item* item);
    // Opens or closes every ancestor of item, not the item.
    void SetOpenPath(Item* item, bool open);
    void ToggleOpen(Item* item);
    void ToggleCheck(Item* item);
    void PageUp();
    void PageDown();
    // A foreign item throws "Index out of range." with the tree unchanged.
    void RemoveItem(Item* item, bool notify);

    // ---- display order ----
    Item* GetFirstItem();
    Item* GetNextItem(Item* item);
    Item* GetPreviousItem(Item* item);
    Item* GetLastItem();
    Item* GetFirstVisibleItem();
    // Index in display order, -1 when not displayed.
    int32_t GetItemRow(Item* item);
    Item* GetItemAtRow(int32_t row);
    // Counted from the first visible item over at most visible rows + 1 items, else -1.
    int32_t GetVisibleIndex(Item* item);
    // The row rectangle in control coordinates and its visible index; -1 leaves rect as it was.
    int32_t GetItemRect(Item* item, YRect& rect);
    // y in control coordinates.
    Item* GetItemAt(int y);
    void InvalidateItem(Item* item);
    // Pre-order search from start (its loaded items only) for the item standing for data.
    Item* FindItemByData(Item* start, const void* data);

    // ---- layout pass ----
    int32_t ComputeVisibleRows();
    void CountItems();
    bool FillUpFirstVisible();
    void UpdateScrollBar();
    int32_t GetVisibleRows() const;
    int32_t GetDisplayedCount() const;
    int32_t GetFirstVisibleIndex() const;
    int32_t GetRowsInUse() const;
    YScrollBar* GetScrollBar() const noexcept { return m_scrollBar; }

    // ---- geometry and hit tests; points in control coordinates ----
    // rowTop relative to the client top.
    YRect GetCheckBoxRect(Item* item, int rowTop);
    Item* HitCheckBox(const YPoint& point);
    Item* HitExpandBox(const YPoint& point);
    bool ClickCheckBox(const YPoint& point);
    bool ClickExpandBox(const YPoint& point);
    // Level on screen and the x where the item's check box or content starts.
    int GetLevel(Item* item) const;
    int GetItemX(Item* item);

    // ---- state ----
    bool SaveCheck(Item* item, YXMLItem& element);
    bool SavePath(Item* item, YXMLItem& element, const YString& name);
    Item* FindPath(YXMLItem& element, const YString& name);
    // The child whose text is identical, else the first whose folded text matches; -1 for an
    // empty text or no match.
    int32_t FindChildByText(Item* item, const YString& text);
    void ResetItemStates(Item* item);

    void ScrollToScrollBar();

    YEvent<YOnNotifyParams> OnSelectionChanged;
    YEvent<YOnItemParams<Item*>> OnCheckChanged;
    YEvent<YOnItemParams<Item*>> OnOpenChanged;
    YEvent<YOnNotifyParams> OnFirstVisibleChanged;

protected:
    bool ShowsRoot() const noexcept { return (m_treeFlags & kShowRoot) != 0; }
    bool ItemChecks() const noexcept { return (m_treeFlags & kItemChecks) != 0; }
    // The rows' area in control coordinates.
    YRect ClientRect() { return GetContentRect(); }
    // Before item's children are hidden or dropped, the selection and the top row leave them.
    void LeaveSubtree(Item* item);
    void RaiseSelectionChanged();

private:
    static void OnScrollBarNotify(YEventTarget* target, const YOnNotifyParams* params);
    static bool IsOpen(const Item* item) noexcept
    {
        return (item->flags & YTreeItemFlags::kOpen) != 0;
    }
    static bool IsBelow(const Item* item, const Item* ancestor) noexcept;
    // GetNextItem and GetPreviousItem for callers that hold the lock already: walks over many
    // rows do not pay for the lock at every step.
    Item* NextOf(Item* item);
    Item* PreviousOf(Item* item);
    Item* LastChild(Item* item);
    // Whether every ancestor that the display order passes through is open.
    bool IsItemDisplayed(const Item* item) const;
    void CloseItem(Item* item);
    // The distance of item from the top row in display order when it lies within a few pages of
    // it; false when it does not or the counters may be out of date.
    bool DistanceFromTop(Item* item, int64_t& distance);
    // SetFirstVisibleItem for a displayed top row delta rows from the current one, moving the
    // counters by delta instead of counting the whole tree again when they are up to date.
    void MoveFirstVisible(Item* top, int64_t delta);
    void RaiseItemEvent(YEvent<YOnItemParams<Item*>>& event, Item* item);
    void RaiseFirstVisibleChanged();
    int DefaultItemHeight();

    Item* m_root = nullptr;
    Item* m_selected = nullptr;
    Item* m_firstVisible = nullptr;
    int32_t m_visibleRows = 1;
    int32_t m_displayedCount = 1;
    int32_t m_firstVisibleIndex = 0;
    int32_t m_rowsInUse = 0;
    // Whether the counters above still describe the tree: set by counting, cleared by every
    // change of the tree, its options or the top row made here. Whoever changes the items behind
    // the tree's back calls Refresh, which counts again.
    bool m_countsValid = false;
    YScrollBar* m_scrollBar = nullptr;  // a child control
    int32_t m_lines = 1;
    int32_t m_itemHeight = 0;
    int32_t m_leftMargin = 2;
    int32_t m_indent = 14;
    int32_t m_lineOffset = 5;
    int32_t m_lineGap = 4;
    int32_t m_expandBoxSize = 9;
    int32_t m_checkBoxSize = 0;
    int32_t m_checkGap = 4;
    int32_t m_minimalVisibleRows = 2;
    uint8_t m_treeFlags = kShowRoot | kOwnsRoot;
};
