/*
 * Runs popup menus whose submenus open beside their rows, with the popups shown together linked
 * into a chain. m_openSubmenu leads down the chain and m_parentPopup leads up; the root holds the
 * chosen item and value and ends the menu. A selection change or the Right key leads to
 * SetOpenSubmenu, which closes the old branch and shows the new one. Enter, Space or a mouse
 * release leads to ActivateSelectedItem, while Escape or focus leaving the chain leads to Cancel;
 * both finish in the root's EndMenu. A popup is sized before it is placed, and drawing relies on
 * the submenu flag set by that sizing.
 */
#pragma once
// The code of YMenuT; included by the one source of each item type.
#include "core/YSystemEvent.h"
#include "drawer/YDrawer.h"
#include "graphics/YBitmap.h"
#include "lists/YListBoxTImpl.h"
#include "lists/YMenuT.h"
#include "ui/YControlEnums.h"
#include "ui/YDrawerUsingStyle.h"
#include "ui/YStyle.h"
#include "ui/YWindows.h"

#include <algorithm>
#include <cstdint>

namespace YMenuKeys {
constexpr int kEnter = 13, kEscape = 27, kSpace = 32, kLeft = 37, kRight = 39;
}

template <class List>
YMenuT<List>::YMenuT(YControl* parent, const YString& name) : Base(nullptr, name)
{
    this->SetListFlag(Base::kSelectOnMove, true);
    this->SetListFlag(Base::kSkipDisabled, true);
    if (YScrollBar* bar = this->GetScrollBar())
        bar->SetVisible(false);
    this->SetControlType(YControlType::Menu);
    this->SetFlag(YControlFlag::Movable, false);
    this->SetFlag(YControlFlag::ResizableH, false);
    this->SetFlag(YControlFlag::ResizableV, false);
    this->SetFlag(YControlFlag::AutoDetectMinimalSize, false);
    this->SetFlag(YControlFlag::MoveToScreenCenter, false);
    this->SetFlag(YControlFlag::AutoSaveState, false);
    this->SetFlag(YControlFlag::MouseWhileInactive, true);
    // ProcessEvent treats a focus loss as a possible cancel only while this flag is on.
    this->SetFlag(YControlFlag::CloseWhenDeactivated, true);
    // Ties submenus to the selection: moving to another row opens its submenu, or closes the open
    // one when the new row has none.
    this->OnSelectionChange.Connect(this, &YMenuT::OnSelectionChangeHandler);
    // The 1 by 1 size only stands in until ArrangeChildren computes the real one, which happens
    // each time the menu is shown.
    this->CreateWindow(parent, YString(), false, {0, 0}, {1, 1}, 0);
    this->SetCaptionType(YCaptionType::None);
    this->SetShowHelp(YControl::kCaptionClose);
}

template <class List>
void YMenuT<List>::OnSelectionChangeHandler(YEventTarget* target, const YOnNotifyParams*)
{
    static_cast<YMenuT*>(target)->OpenSubmenuOfCurrent();
}

// A submenu control of another class gives null, so its row counts as having no submenu: it gets
// no arrow, and activating it chooses it.
template <class List> YMenuT<List>* YMenuT<List>::SubmenuOf(Item* item)
{
    return item ? dynamic_cast<YMenuT*>(item->GetSubmenu()) : nullptr;
}

// One row with a submenu is enough to reserve the arrow column in all rows, so the scan stops at
// the first. The flag is a snapshot: after a submenu is set or removed it keeps its old value
// until this runs again, as it does with every sizing.
template <class List> void YMenuT<List>::UpdateSubmenuFlag()
{
    auto guard = this->ReadLock();
    bool any = false;
    const int n = this->GetItemCount();
    for (int i = 0; i < n && !any; ++i)
        any = SubmenuOf(this->GetItem(i)) != nullptr;
    m_submenuColumn = any;
}

// ---- size ----

template <class List> void YMenuT<List>::GetMinimalClientSize(int& width, int& height)
{
    // Besides measuring, this call stores the row height and column count in the list. Both are
    // read back as lower limits by the next call, so rows do not get lower again, and columns
    // become fewer only when the work area is too narrow for them.
    auto guard = this->WriteLock();
    int baseWidth = 0, baseHeight = 0;
    Base::GetMinimalClientSize(baseWidth, baseHeight);
    YDrawerHolder holder(this);
    YDrawer* drawer = holder.GetDrawer();
    UpdateSubmenuFlag();

    const YRect area = this->GetWorkArea();
    const int64_t W = std::max<int64_t>(int64_t(area.right) - area.left + 1, 1);
    const int64_t H = std::max<int64_t>(int64_t(area.bottom) - area.top + 1, 1);
    int64_t extra = 0;
    if (m_submenuColumn && drawer)
        if (YBitmap* arrow = drawer->GetStdIcon(YStdIcon::Right))
            extra += arrow->GetWidth() + int64_t(m_arrowMargin);
    if (this->GetListFlags() & Base::kItemChecks) {
        YStyle* style = this->GetStyle();
        const int box = style ? style->GetMetric(int(YStdMetric::ListBoxItemCheckBoxSize)) : 0;
        extra += box + 2 * int64_t(this->GetCheckMargin());
    }
    const int64_t row = this->GetItemHeight();
    int64_t widest = extra + 1, tallest = 1;
    const int n = this->GetItemCount();
    // Contents wrap within what the arrow and check box leave of the work area's width; the lower
    // limit of 1 keeps the width positive when they take all of it.
    const int wrapWidth = int(std::clamp<int64_t>(W - extra, 1, INT32_MAX));
    for (int i = 0; drawer && i < n; ++i) {
        YContentDataRef content = Traits::GetContent(*this->GetItem(i), this, 0);
        if (content.IsNull())
            continue;
        int32_t used = 0;
        const int64_t h = content->GetHeightForWidth(content, *drawer, wrapWidth, &used);
        widest = std::max(widest, int64_t(used) + extra);
        tallest = std::max(tallest, h);
    }
    const int64_t columnWidth = widest + 4;
    const int64_t rowHeight = std::clamp<int64_t>(std::max(row, tallest + 2), 1, INT32_MAX);
    // A row taller than the work area still counts as one row per column.
    const int64_t rowsPerColumn = std::max<int64_t>(H / rowHeight, 1);
    this->SetListFlag(Base::kAbsoluteItemHeight, true);
    this->SetItemHeight(int(rowHeight));
    // Rounds up, so a partly filled column counts. With 25 items, 20-pixel rows and a work area
    // 300 high, 15 rows fit per column, giving (25 + 14) / 15 = 2 columns, then (25 + 1) / 2 = 13
    // rows and a height of 260.
    int64_t columns = (n + rowsPerColumn - 1) / rowsPerColumn;
    columns = std::max<int64_t>(columns, this->GetColumnCount());
    columns = std::min<int64_t>(columns, W / columnWidth);
    // This limit has to come last: a column wider than the work area makes W / columnWidth 0, and
    // the row count below divides by columns.
    columns = std::max<int64_t>(columns, 1);
    const int64_t rows = (n + columns - 1) / columns;
    this->SetColumnCount(int(columns));
    width = int(std::clamp<int64_t>(std::max<int64_t>(baseWidth, columns * columnWidth), 0,
                                    INT32_MAX));
    height = int(std::clamp<int64_t>(std::max<int64_t>(baseHeight, rows * rowHeight), 0,
                                     INT32_MAX));
}

template <class List> void YMenuT<List>::ArrangeChildren()
{
    auto guard = this->WriteLock();
    int width = 0, height = 0;
    GetMinimalClientSize(width, height);
    int outerWidth = width, outerHeight = height;
    // The style turns the client size into the outer window size, frame included, after raising it
    // to the style's own minimum. Without a style the client size is used as it is.
    if (YStyle* style = this->GetStyle()) {
        int x = 0, y = 0;
        style->GetMinimalClientSize(this, x, y);
        style->GetFrameSizes(this, std::max(width, x), std::max(height, y), outerWidth,
                             outerHeight, 0);
    }
    const YSize size = this->GetSize();
    this->SetSize(std::max(size.width, outerWidth), std::max(size.height, outerHeight));
}

// ---- drawing ----

template <class List>
void YMenuT<List>::DrawItemContent(YDrawer& drawer, const YContentDataRef& content, int left,
                                   int top, int right, int bottom, int drawState, int index)
{
    // Every row gives up the column, with or without an arrow, so that contents end at the same
    // edge. With right = 199, a 16-pixel arrow and a margin of 12, the column is 28 wide: the
    // arrow gets 172 to 199 and the content ends at 171.
    if (m_submenuColumn) {
        YBitmap* arrow = drawer.GetStdIcon(YStdIcon::Right);
        const int column = (arrow ? arrow->GetWidth() : 0) + m_arrowMargin;
        if (arrow && this->IsValidIndex(index) && SubmenuOf(this->GetItem(index)))
            drawer.DrawBitmapFitted({right - column + 1, top, right, bottom}, arrow,
                                    {0, 0, arrow->GetWidth() - 1, arrow->GetHeight() - 1}, 0,
                                    255, YColorOp::Alphablend);
        right -= column;
    }
    Base::DrawItemContent(drawer, content, left, top, right, bottom, drawState, index);
}

template <class List> void YMenuT<List>::GetCursor(int, int, int& cursor, YCursor*& custom)
{
    custom = nullptr;
    cursor = int(this->GetItemCount() > 0 ? YStdCursor::Link : YStdCursor::No);
}

// ---- showing ----

template <class List> void YMenuT<List>::ResetChain()
{
    // Only drops the links and the last choice; unlike CloseSubmenuChain, it hides no popup.
    m_chosenItem = nullptr;
    m_chosenValue = -1;
    m_openSubmenu = nullptr;
    m_openIndex = -1;
    m_parentPopup = nullptr;
    m_reportTarget = nullptr;
}

template <class List> void YMenuT<List>::PrepareAtCursor(YControl* owner)
{
    // KeepOwner() is not a control to copy a style from, so the menu then keeps the style it has.
    if (owner && owner != YControl::KeepOwner())
        this->SetStyleFrom(owner);
    ArrangeChildren();
    this->MoveOnScreen(this->GetScreenMousePos());
    auto guard = this->WriteLock();
    ResetChain();
}

template <class List> int YMenuT<List>::ShowModal(YControl* owner)
{
    PrepareAtCursor(owner);
    Base::ShowModal(owner);
    // The answer comes from the stored value, not from the base's result, so choosing an item
    // whose value is -1 also counts as cancelled.
    return m_chosenValue != -1 ? kChosen : kCancelled;
}

template <class List> void YMenuT<List>::ShowModeless(YControl* owner)
{
    PrepareAtCursor(owner);
    Base::ShowModeless(owner);
}

template <class List>
void YMenuT<List>::PopupAt(int x, int y, YControl* styleSource, YControl* reportTarget)
{
    if (styleSource)
        this->SetStyleFrom(styleSource);
    ArrangeChildren();
    this->MoveOnScreen({x, y});
    {
        // The target and the cleared choice must be in place before Show, because from then on
        // input can end the menu.
        auto guard = this->WriteLock();
        m_reportTarget = reportTarget;
        m_chosenItem = nullptr;
        m_chosenValue = -1;
        m_parentPopup = nullptr;
    }
    this->Show();
    this->Activate();
    this->UpdateWindow();
}

// ---- the chain ----

template <class List> void YMenuT<List>::CloseSubmenuChain(YMenuT* popup)
{
    while (popup) {
        // Read before the link is cleared, or the walk would stop at the first popup. The link
        // that leads to the first popup from above is left to the caller.
        YMenuT* next = popup->m_openSubmenu;
        popup->Hide();
        popup->m_openSubmenu = nullptr;
        popup->m_openIndex = -1;
        popup = next;
    }
}

template <class List> void YMenuT<List>::SetOpenSubmenu(YMenuT* submenu, int index)
{
    // Selecting the same row again leaves its submenu as it is, without hiding and showing it
    // anew. Null with nothing open also ends here.
    if (submenu == m_openSubmenu)
        return;
    CloseSubmenuChain(m_openSubmenu);
    // The closed popup is still reachable here because CloseSubmenuChain leaves this menu's own
    // link alone. Without this step the old submenu would still find this menu's root as its own.
    if (m_openSubmenu)
        m_openSubmenu->m_parentPopup = nullptr;
    m_openSubmenu = submenu;
    m_openIndex = submenu ? index : -1;
    if (!submenu)
        return;
    // Owned by this popup, so that the root's window does not block it.
    if (submenu->GetOwner() != this)
        submenu->SetOwner(this);
    submenu->SetStyleFrom(this);
    submenu->ArrangeChildren();
    const YPoint position = this->GetPosition();
    const YSize size = this->GetEffectiveSize();
    const YRect row = this->GetItemRect(index);
    // Places the submenu at this window's right edge, level with its row: a menu at (100, 50) that
    // is 160 wide, with the row's top at 40, asks for (260, 90). The sums are made in 64 bits and
    // clamped so they cannot overflow.
    submenu->MoveOnScreen({int(std::clamp<int64_t>(int64_t(position.x) + size.width, INT32_MIN,
                                                   INT32_MAX)),
                           int(std::clamp<int64_t>(int64_t(position.y) + row.top, INT32_MIN,
                                                   INT32_MAX))});
    submenu->m_chosenItem = nullptr;
    submenu->m_openSubmenu = nullptr;
    submenu->m_openIndex = -1;
    // Linked both ways before Show, so a focus change between the two popups is recognised by
    // OnFocusLost as staying inside the chain.
    submenu->m_parentPopup = this;
    submenu->Show();
    // Takes the activation back, so the keys keep working in this menu until Right moves into the
    // submenu.
    this->Activate();
}

template <class List> void YMenuT<List>::OpenSubmenuAt(int index)
{
    // An invalid index leaves an open submenu alone, whereas a disabled row or one without a
    // submenu passes null below and closes it.
    if (!this->IsValidIndex(index))
        return;
    Item* item = this->GetItem(index);
    const bool enabled = Traits::GetFlags(*item) & YListItemFlags::kEnabled;
    SetOpenSubmenu(enabled ? SubmenuOf(item) : nullptr, index);
}

template <class List> void YMenuT<List>::OpenSubmenuOfCurrent()
{
    OpenSubmenuAt(this->GetSelected());
}

template <class List> YMenuT<List>* YMenuT<List>::GetRootMenu()
{
    YMenuT* menu = this;
    while (menu->m_parentPopup)
        menu = menu->m_parentPopup;
    return menu;
}

template <class List> void YMenuT<List>::DeleteItem(int index)
{
    if (this->IsValidIndex(index) && m_openSubmenu && m_openIndex == index) {
        // The submenu may go with the item: no popup may keep a link to it.
        CloseSubmenuChain(m_openSubmenu);
        m_openSubmenu->m_parentPopup = nullptr;
        m_openSubmenu = nullptr;
        m_openIndex = -1;
    }
    Base::DeleteItem(index);
}

template <class List> void YMenuT<List>::ActivateSelectedItem()
{
    const int index = this->GetSelected();
    if (!this->IsValidIndex(index))
        return;
    Item* item = this->GetItem(index);
    if (!item)
        return;
    // A row with a submenu is never chosen itself; activating it only opens the submenu, and if
    // the row is disabled OpenSubmenuAt opens nothing.
    if (SubmenuOf(item)) {
        OpenSubmenuAt(index);
        return;
    }
    if (!(Traits::GetFlags(*item) & YListItemFlags::kEnabled))
        return;
    // The choice goes to the root, since that is the menu the caller showed and reads the result
    // from, however deep the chosen row lies.
    YMenuT* root = GetRootMenu();
    root->m_chosenItem = item;
    item->RaiseChosen(YControl::Windows());
    root->m_chosenValue = item->GetValue();
    root->EndMenu(kChosen);
}

template <class List> void YMenuT<List>::Report(int result)
{
    YSystemEvent event;
    event.kind = YSystemEvent::ListKind;
    event.otherControl = this;
    event.value = result;
    m_reportTarget->DispatchEvent(event);
}

template <class List> void YMenuT<List>::EndMenu(int result)
{
    // Submenus go first in either case. With a report target the window is not closed here; that
    // is left to the target.
    SetOpenSubmenu(nullptr, 0);
    if (m_reportTarget)
        Report(result);
    else
        this->Close(result);
}

template <class List> void YMenuT<List>::Cancel()
{
    m_chosenValue = -1;
    GetRootMenu()->EndMenu(kCancelled);
}

template <class List> void YMenuT<List>::OnFocusLost(YControl* target)
{
    YMenuT* root = GetRootMenu();
    // A menu with a report target does not end itself when focus leaves; its target decides.
    if (root->m_reportTarget)
        return;
    // Focus moving to a popup further down or up the chain is not a loss. A null target matches
    // none of them and so cancels.
    for (YMenuT* menu = m_openSubmenu; menu; menu = menu->m_openSubmenu)
        if (menu == target)
            return;
    for (YMenuT* menu = m_parentPopup; menu; menu = menu->m_parentPopup)
        if (menu == target)
            return;
    Cancel();
}

// ---- input ----

template <class List> void YMenuT<List>::OnItemMouse(YSystemEvent& event, int index)
{
    Base::OnItemMouse(event, index);
    if (event.kind == YSystemEvent::LeftUp)
        ActivateSelectedItem();
}

template <class List> void YMenuT<List>::Forward(YSystemEvent& event)
{
    if (!m_reportTarget)
        return;
    // The target gets a copy, so its changes to the event do not reach the caller's.
    YSystemEvent copy = event;
    YControl::DispatchEventFrom(this, m_reportTarget, copy);
}

template <class List> bool YMenuT<List>::ProcessEvent(YSystemEvent& event)
{
    using namespace YMenuKeys;
    if (event.kind == YSystemEvent::KeyDown) {
        switch (event.key) {
        case kEnter:
        case kSpace:
            ActivateSelectedItem();
            return true;
        case kEscape:
            Cancel();
            return true;
        case kLeft:
            if (YMenuT* parent = m_parentPopup) {
                // The parent is activated while both links still stand, so a focus loss reported
                // during the call finds it in the chain and does not cancel the menu. Only then is
                // this popup unlinked and hidden with its own submenus.
                parent->Activate();
                parent->m_openSubmenu = nullptr;
                parent->m_openIndex = -1;
                m_parentPopup = nullptr;
                CloseSubmenuChain(this);
            } else {
                Forward(event);
            }
            return true;
        case kRight: {
            const int index = this->GetSelected();
            YMenuT* submenu =
                this->IsValidIndex(index) ? SubmenuOf(this->GetItem(index)) : nullptr;
            if (submenu) {
                OpenSubmenuAt(index);
                // Still null when the row is disabled, as OpenSubmenuAt then opens nothing.
                if (m_openSubmenu)
                    m_openSubmenu->Activate();
            } else {
                Forward(event);
            }
            return true;
        }
        default:
            break;
        }
    } else if (event.kind == YSystemEvent::KeyUp) {
        // The releases of the keys handled above are consumed too, so the list box never sees a
        // release without its press.
        switch (event.key) {
        case kEnter:
        case kEscape:
        case kSpace:
        case kLeft:
        case kRight:
            return true;
        default:
            break;
        }
    } else if (event.kind == YSystemEvent::WindowFocus && !event.focusGained &&
               this->GetModalResult() == 0 && this->GetFlag(YControlFlag::CloseWhenDeactivated)) {
        OnFocusLost(event.otherControl);
        return true;
    }
    return Base::ProcessEvent(event);
}
