#pragma once
// YListBoxT<YList<Item, 2>>: the list control. It shows the items of a list of item pointers as
// rows of one height or of their contents' heights, in one or more columns, with single or
// multiple selection, item check boxes, reordering by dragging, selection that follows the mouse
// and a vertical scroll bar of its own. Item types plug in through YListItemTraits. The code is in
// lists/YListBoxTImpl.h; each item type's source instantiates it once.
#include "core/YEvent.h"
#include "core/YList.h"
#include "core/YRect.h"
#include "lists/YListItemTraits.h"
#include "ui/YControl.h"

#include <cstdint>
#include <memory>
#include <type_traits>

class YContentDataRef;
class YDrawer;
class YScrollBar;

template <class List> class YListBoxT : public YControl {
public:
    using Item = std::remove_pointer_t<typename List::Element>;
    using Traits = YListItemTraits<Item>;

    // The list flags.
    static constexpr uint8_t kOwnsItems = 0x01, kMultiSelect = 0x02, kSelectOnMove = 0x04,
                             kItemChecks = 0x08, kItemMovable = 0x10, kComputeColumnCount = 0x20,
                             kSkipDisabled = 0x40, kAbsoluteItemHeight = 0x80;

    YListBoxT(YControl* parent, const YString& name);
    // Destroys the items when the list owns them.
    ~YListBoxT() override;

    void LoadFromXml(YXMLItem& item) override;
    void GetMinimalClientSize(int& width, int& height) override;
    void GetLayoutFlags(int& bits) override;
    void OnSizeChanged() override;
    void Paint(YDrawer& drawer) override;
    // Holds the current index to the items, sets the columns, updates the scroll bar, repaints.
    void Refresh() override;
    void WriteHelp(YXMLItem& item) override;
    bool HasHelpContent() override;
    bool ProcessEvent(YSystemEvent& event) override;
    void GetCursor(int x, int y, int& cursor, YCursor*& custom) override;
    bool SaveState(YXMLItem& item) override;
    void LoadState(YXMLItem& item) override;

    // Draws a content into the rectangle with the given draw state.
    virtual void DrawItemContent(YDrawer& drawer, const YContentDataRef& content, int left,
                                 int top, int right, int bottom, int drawState, int index);
    // Background, check box and content of one item.
    virtual void DrawItem(YDrawer& drawer, int left, int top, int right, int bottom, int index);
    // A click, wheel step or key applied to the item at index: the selection logic.
    virtual void OnItemMouse(YSystemEvent& event, int index);

    // ---- items ----
    List* GetItemList() { return EnsureItemList(); }
    List* EnsureItemList();
    // Takes the item over; appends and refreshes.
    void AddItem(Item* item);
    void DeleteItem(int index);
    void RemoveItem(Item* item);
    void DeleteAllItems();
    // The caller passes a valid index.
    Item* GetItem(int index) const;
    int GetItemCount() const;
    bool IsValidIndex(int index) const;
    // Null when the list is empty.
    Item* GetSelectedItem() const;
    // The first item whose text equals text: an identical text first, else one equal without
    // regard to case and accents; -1 for an empty text, none, or items without texts.
    int FindItemByText(const YString& text) const;
    int GetFirstSelectedIndex() const;

    // ---- selection and checks ----
    // The current item (the selected one in single selection).
    int GetSelected() const;
    int GetAnchor() const;
    void SetSelected(int index, bool notify);
    // Selects the row holding item; nothing when it is not in the list.
    void SelectItem(const Item* item, bool notify = false);
    void SetItemSelected(int index, bool selected, bool notify);
    void SelectAll(bool selected, bool notify);
    void ResetItemStates();
    void SetItemCheck(int index, int state, bool notify);
    void ToggleItemCheck(int index, bool notify);
    void SetCheckOfSelected(int state, bool notify);

    // ---- options and geometry ----
    uint8_t GetListFlags() const;
    void SetListFlag(uint8_t flag, bool on);
    // 0: every item as high as its content.
    void SetItemHeight(int height);
    int GetItemHeightField() const;
    void SetColumnCount(int count);
    int GetColumnCount() const;
    // Stored only; the caller refreshes.
    void SetColumnWidth(int width);
    int GetColumnWidth() const;
    void SetComputeColumnCount(bool compute);
    void SetMinimalVisibleRows(int rows);
    int GetCheckMargin() const { return m_checkMargin; }
    // The fixed row height as drawn: scaled unless absolute, at least 1.
    int GetItemHeight();
    int MeasureItemHeight(int index);
    // Control coordinates; the empty rectangle {0, 0, -1, -1} for an item not shown.
    YRect GetItemRect(int index);
    YRect GetCheckBoxRect(int index);
    // Control coordinates; the nearest item, -1 without items.
    int HitTestItem(int x, int y);

    // ---- scrolling ----
    int GetFirstVisibleItem() const;
    int GetVisibleCount() const;
    int GetFullyVisibleCount() const;
    void SetFirstVisibleItem(int index);
    void EnsureItemVisible(int index);
    void UpdateScrollBar();
    // Takes the scroll bar's position as the first visible index.
    void ScrollToScrollBar();
    void RedrawItem(int index);
    YScrollBar* GetScrollBar() const noexcept { return m_scrollBar; }

    // The six events, raised through the GUI singleton; handlers run later on the GUI thread.
    YEvent<YOnNotifyParams> OnSelectionChange;
    YEvent<YOnItemParams<Item*>> OnItemCheckChange;
    YEvent<YOnNotifyParams> OnScroll;
    YEvent<YOnNotifyParams> OnItemsMoving;
    YEvent<YOnNotifyParams> OnItemsMoved;
    YEvent<YOnNotifyParams> OnActivate;

protected:
    bool IsFixedHeight() const noexcept { return m_itemHeight != 0; }
    bool IsMultiSelect() const noexcept { return m_listFlags & kMultiSelect; }
    // The client rectangle: the inner rectangle without the scroll bar.
    YRect ClientRect() const { return GetFreeClientRect(); }

private:
    // What laying out the variable-height columns from one item found.
    struct ColumnFlow {
        int visible = 0;
        int fullyVisible = 0;
        int next = 0;          // the first item not laid out
        bool partial = false;  // the last column ends in a partly visible item
        int64_t y = 0;         // where the last column ended
    };
    ColumnFlow FlowFrom(int first);
    // Unguarded, for callers holding the lock.
    int Count() const noexcept { return m_items ? m_items->GetCount() : 0; }
    bool Valid(int index) const noexcept { return index >= 0 && index < Count(); }
    // The divisors, never below 1.
    int Columns() const noexcept { return m_columnCount > 0 ? m_columnCount : 1; }
    int ColumnWidthUsed() const noexcept { return m_columnWidth > 0 ? m_columnWidth : 1; }
    bool HasActiveCheckBox(int index) const;
    // Whether a handler was connected.
    bool Raise(YEvent<YOnNotifyParams>& event);
    void RaiseItemCheck(Item* item);
    bool ProcessKeyUp(YSystemEvent& event);
    bool ProcessPress(YSystemEvent& event);
    void MoveItems(int index);
    static void OnScrollBarNotify(YEventTarget* target, const YOnNotifyParams* params);

    std::unique_ptr<List> m_items;
    int32_t m_checkMargin = 4;
    int32_t m_itemHeight = 0;
    int32_t m_columnCount = 1;
    int32_t m_columnWidth = 10;
    int32_t m_minimalVisibleRows = 2;
    int32_t m_current = 0;
    int32_t m_anchor = 0;
    int32_t m_firstVisible = 0;
    int32_t m_visible = 1;
    int32_t m_fullyVisible = 1;
    int32_t m_fullRows = 1;
    uint8_t m_pressed = 0;
    uint8_t m_moved = 0;
    uint8_t m_listFlags = kOwnsItems;
    YScrollBar* m_scrollBar = nullptr;  // a child: the control tree owns it
};
