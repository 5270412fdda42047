#pragma once
// YMenuT<YList<Item, 2>>: a popup menu, a list box that is its own caption-less top window. Rows
// are chosen with the mouse or the keys; a row may carry a submenu that opens beside it, and the
// popups shown at once form a chain from the root down. A choice ends the chain and leaves the
// chosen item and value on the root; Escape or the focus leaving the chain cancels it. The code is
// in lists/YMenuTImpl.h; each item type's source instantiates it once.
#include "lists/YListBoxT.h"

#include <cstdint>

template <class List> class YMenuT : public YListBoxT<List> {
public:
    using Base = YListBoxT<List>;
    using Item = typename Base::Item;
    using Traits = typename Base::Traits;

    // Results of a menu's end.
    static constexpr int kChosen = 1, kCancelled = 2;

    // A hidden top window owned by parent's window, whose style it takes.
    YMenuT(YControl* parent, const YString& name);

    void GetMinimalClientSize(int& width, int& height) override;
    bool ProcessEvent(YSystemEvent& event) override;
    void GetCursor(int x, int y, int& cursor, YCursor*& custom) override;
    // 1 when something with a value other than -1 was chosen, else 2.
    int ShowModal(YControl* owner) override;
    void ShowModeless(YControl* owner) override;
    void DrawItemContent(YDrawer& drawer, const YContentDataRef& content, int left, int top,
                         int right, int bottom, int drawState, int index) override;
    void OnItemMouse(YSystemEvent& event, int index) override;
    // Sizes the window to the menu's minimal size (a larger size stays).
    virtual void ArrangeChildren();

    // ---- the chain ----
    void PrepareAtCursor(YControl* owner);
    // Screen coordinates; the end is reported to reportTarget instead of closing the window.
    void PopupAt(int x, int y, YControl* styleSource, YControl* reportTarget);
    void SetOpenSubmenu(YMenuT* submenu, int index);
    void OpenSubmenuAt(int index);
    void OpenSubmenuOfCurrent();
    // Hides popup and every popup below it, clearing their links.
    static void CloseSubmenuChain(YMenuT* popup);
    YMenuT* GetRootMenu();
    void ActivateSelectedItem();
    void EndMenu(int result);
    void Cancel();
    void OnFocusLost(YControl* target);
    void UpdateSubmenuFlag();
    // Closes an open submenu chain first when the item at index is the one whose submenu is open.
    void DeleteItem(int index);

    Item* GetChosenItem() const noexcept { return m_chosenItem; }
    int32_t GetChosenValue() const noexcept { return m_chosenValue; }
    YMenuT* GetOpenSubmenu() const noexcept { return m_openSubmenu; }
    YMenuT* GetParentPopup() const noexcept { return m_parentPopup; }
    YControl* GetReportTarget() const noexcept { return m_reportTarget; }
    void SetReportTarget(YControl* target) noexcept { m_reportTarget = target; }
    bool HasSubmenuColumn() const noexcept { return m_submenuColumn; }
    int GetArrowMargin() const noexcept { return m_arrowMargin; }

    // The submenu of an item, when it is a popup of this instance.
    static YMenuT* SubmenuOf(Item* item);

private:
    static void OnSelectionChangeHandler(YEventTarget* target, const YOnNotifyParams* params);
    // Reports the end to the report target (kind 21, the value the result).
    void Report(int result);
    void Forward(YSystemEvent& event);
    void ResetChain();

    Item* m_chosenItem = nullptr;
    int32_t m_chosenValue = -1;
    bool m_submenuColumn = false;
    YMenuT* m_openSubmenu = nullptr;
    YMenuT* m_parentPopup = nullptr;
    YControl* m_reportTarget = nullptr;
    int32_t m_arrowMargin = 12;
    // Which row's submenu is open; -1 for none.
    int32_t m_openIndex = -1;
};
