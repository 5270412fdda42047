// Popup menus: their size on a known work area, showing and placing, hover and keys along a
// chain of submenus, the three ways a menu ends, and menus read from XML.
#include "tests/lists/YMenuTestSupport.h"
#include "tests/lists/YTreeTestSupport.h"
#include "ui/YDrawerUsingStyle.h"
#include "ui/YKeyCodes.h"
#include "ui/YLayoutSide.h"

#include <gtest/gtest.h>

namespace {

class YMenuTest : public testing::Test {
protected:
    // A root menu of rows 18 high (20 with the menu's margin) valued 10, 11, ...
    YMenu* Make(int count, int height = 18)
    {
        auto* menu = new YMenu(g.window.get(), "Menu");
        // The fixture owns the root menus, so tests can use plain pointers and need not delete
        // them.
        menus.emplace_back(menu);
        for (int i = 0; i < count; ++i)
            menu->AddItem(YMenuRow(height, 10 + i));
        return menu;
    }
    // Item index of menu gets a submenu of count rows, valued 100, 101, ...
    YMenu* AddSubmenu(YMenu* menu, int index, int count)
    {
        auto* submenu = new YMenu(g.window.get(), "Sub");
        for (int i = 0; i < count; ++i)
            submenu->AddItem(YMenuRow(18, 100 + i));
        // The true makes the row own the submenu. It must not go into menus as well, or it would
        // be deleted twice.
        menu->GetItem(index)->SetSubmenu(submenu, true);
        return submenu;
    }
    YMenu* ShowAt(YMenu* menu, int x, int y)
    {
        // The menu opens at the pointer, so the pointer has to be placed before the call to show
        // it.
        g.gui.backend->SetPointer(x, y);
        menu->ShowModeless(g.window.get());
        g.Pump();
        return menu;
    }

    // Declared before menus on purpose of order: members are destroyed in reverse, so the menus go
    // while the GUI and its window still exist.
    YMenuGui g;
    std::vector<std::unique_ptr<YMenu>> menus;
};

// One layout to compute: the first three numbers are what the menu is given, the last three what
// it must arrive at. The item height includes the margin of 2 that the menu adds to rowHeight.
struct SizeCase {
    const char* name;
    int count;
    int rowHeight;       // of each item's content
    int columnCountSet;  // a lower bound set beforehand; 0 for none
    int columns;
    int rows;
    int itemHeight;
};

TEST_F(YMenuTest, SizeWrapsRowsIntoColumnsOfTheWorkArea)
{
    // In the first case 600 / 20 = 30 rows fit in a column, so 45 rows need 2 columns, and spread
    // evenly that is 23 rows. In the third, the 3 columns asked for beforehand win over the single
    // one that would do, and 4 rows over 3 columns make 2.
    const SizeCase cases[] = {
        {"45 rows of 20 on 600", 45, 18, 0, 2, 23, 20},
        {"one row", 1, 18, 0, 1, 1, 20},
        {"column count as a lower bound", 4, 18, 3, 3, 2, 20},
        // Taller than the work area: one row per column, never a division by zero.
        {"row taller than the work area", 3, 700, 0, 3, 1, 702},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        YMenu* menu = Make(c.count, c.rowHeight);
        if (c.columnCountSet)
            menu->SetColumnCount(c.columnCountSet);
        int width = 0, height = 0;
        // The checks on columns and item height come after this call, which works out the layout.
        // For the single row the height is 24, not 20, because the floor of 2 * 12 applies.
        menu->GetMinimalClientSize(width, height);
        EXPECT_EQ(menu->GetColumnCount(), c.columns);
        EXPECT_EQ(menu->GetItemHeight(), c.itemHeight);
        // The list box minimum (two rows of the height held before) is a floor.
        EXPECT_EQ(height, std::max(c.rows * c.itemHeight, 2 * 12));
        EXPECT_GE(width, c.columns * 14);
    }
}

TEST_F(YMenuTest, RowsRunAcrossTheColumns)
{
    // Forty-five rows make two columns, so item 1 sits beside item 0 and item 2 starts the next
    // line. Items are numbered across, not down a column.
    YMenu* menu = ShowAt(Make(45), 10, 10);
    const YRect first = menu->GetItemRect(0), second = menu->GetItemRect(1);
    EXPECT_GT(second.left, first.right - 1);
    EXPECT_EQ(second.top, first.top);
    EXPECT_EQ(menu->GetItemRect(2).top, first.bottom + 1);
}

TEST_F(YMenuTest, EmptyMenuHasOneColumnTheListMinimumAndTheNoCursor)
{
    YMenu* menu = Make(0);
    int width = 0, height = 0;
    menu->GetMinimalClientSize(width, height);
    EXPECT_EQ(menu->GetColumnCount(), 1);
    EXPECT_EQ(height, 2 * 12);
    // A value that is no expected cursor, so the check fails if GetCursor leaves it untouched.
    int cursor = -1;
    YCursor* custom = nullptr;
    menu->GetCursor(1, 1, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::No));
    // One row is enough to turn the same point from the No cursor to the Link cursor.
    menu->AddItem(YMenuRow(18, 1));
    menu->GetCursor(1, 1, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::Link));
}

TEST_F(YMenuTest, ShownAtTheCursorAndKeptInsideTheWorkArea)
{
    YMenu* menu = ShowAt(Make(5), 200, 100);
    EXPECT_TRUE(menu->IsWindowVisible());
    EXPECT_EQ(menu->GetPosition().x, 200);
    EXPECT_EQ(menu->GetPosition().y, 100);

    // Closed so that the same menu can be shown again; 2 is the result that stands for a cancelled
    // menu.
    menu->Close(2);
    // Only 3 pixels are left to the right and below, so the menu must move back until its far
    // edges meet 1000 and 600 exactly.
    ShowAt(menu, YMenuGui::kWorkWidth - 3, YMenuGui::kWorkHeight - 3);
    const YPoint at = menu->GetPosition();
    const YSize size = menu->GetEffectiveSize();
    EXPECT_EQ(at.x + size.width, YMenuGui::kWorkWidth);
    EXPECT_EQ(at.y + size.height, YMenuGui::kWorkHeight);
}

TEST_F(YMenuTest, HoverMakesRowsCurrentAndOpensSubmenusWithoutTheFocus)
{
    YMenu* menu = Make(4);
    YMenu* submenu = AddSubmenu(menu, 2, 3);
    // Row 1 is the disabled one, row 2 has the submenu, and rows 0 and 3 are plain, so each kind
    // of row can be hovered in turn.
    menu->GetItem(1)->SetEnabled(false);
    ShowAt(menu, 100, 100);
    ASSERT_TRUE(YMenuGui::Active(menu));

    g.Hover(menu, 3);
    EXPECT_EQ(menu->GetSelected(), 3);
    g.Hover(menu, 2);
    EXPECT_EQ(menu->GetSelected(), 2);
    ASSERT_TRUE(submenu->IsWindowVisible());
    EXPECT_EQ(menu->GetOpenSubmenu(), submenu);
    EXPECT_EQ(submenu->GetParentPopup(), menu);
    EXPECT_TRUE(YMenuGui::Active(menu));
    // Hovering shows the submenu but leaves the root active, so keys still go to the root until
    // Right or a click moves on.
    EXPECT_FALSE(YMenuGui::Active(submenu));
    // Beside the row.
    EXPECT_EQ(submenu->GetPosition().x, menu->GetPosition().x + menu->GetEffectiveSize().width);
    EXPECT_EQ(submenu->GetPosition().y, menu->GetPosition().y + menu->GetItemRect(2).top);

    // A disabled row never becomes current; the open submenu stays.
    g.Hover(menu, 1);
    EXPECT_EQ(menu->GetSelected(), 2);
    EXPECT_TRUE(submenu->IsWindowVisible());
    // The wheel does nothing.
    g.gui.backend->InjectWheel(g.NativeOf(menu), 5, 5, -120);
    g.Pump();
    EXPECT_EQ(menu->GetSelected(), 2);
    EXPECT_EQ(menu->GetFirstVisibleItem(), 0);
    // A row without a submenu closes it.
    g.Hover(menu, 0);
    EXPECT_EQ(menu->GetSelected(), 0);
    EXPECT_FALSE(submenu->IsWindowVisible());
    EXPECT_EQ(menu->GetOpenSubmenu(), nullptr);
}

TEST_F(YMenuTest, SubmenuAtTheRightEdgeIsShiftedLeftOverItsParent)
{
    YMenu* menu = Make(3);
    YMenu* submenu = AddSubmenu(menu, 1, 3);
    // The menu itself is first pushed back to end at 1000, which leaves no room at all to its
    // right for the submenu.
    ShowAt(menu, YMenuGui::kWorkWidth - 5, 50);
    g.Hover(menu, 1);
    ASSERT_TRUE(submenu->IsWindowVisible());
    const int right = submenu->GetPosition().x + submenu->GetEffectiveSize().width;
    EXPECT_EQ(right, YMenuGui::kWorkWidth);
    // The submenu starts left of its parent's right edge, so it overlaps the parent and does not
    // run off the work area.
    EXPECT_LT(submenu->GetPosition().x, menu->GetPosition().x + menu->GetEffectiveSize().width);
}

TEST_F(YMenuTest, KeysAlongTheChain)
{
    YMenu* menu = Make(3);
    YMenu* submenu = AddSubmenu(menu, 1, 3);
    YMenuLog log;
    // Only the root is watched: the closed callback of the root reports the end of the whole
    // chain.
    log.Attach(menu);
    ShowAt(menu, 100, 100);

    // Enter on a submenu row opens it and keeps the focus.
    g.KeyTo(menu, kKeyDown);
    // A shown menu starts on row 0, so a single Down reaches row 1, the one with the submenu.
    ASSERT_EQ(menu->GetSelected(), 1);
    g.KeyTo(menu, kKeyEnter);
    EXPECT_TRUE(submenu->IsWindowVisible());
    EXPECT_TRUE(YMenuGui::Active(menu));
    EXPECT_TRUE(log.lines.empty());
    // Right moves the focus in.
    g.KeyTo(menu, kKeyRight);
    EXPECT_TRUE(YMenuGui::Active(submenu));
    // Left closes only the inner popup and gives the focus back.
    g.KeyTo(submenu, kKeyLeft);
    EXPECT_FALSE(submenu->IsWindowVisible());
    EXPECT_TRUE(menu->IsWindowVisible());
    EXPECT_TRUE(YMenuGui::Active(menu));
    EXPECT_EQ(menu->GetOpenSubmenu(), nullptr);
    // Both directions of the link are cleared, so parent and submenu can be joined again by the
    // next key.
    EXPECT_EQ(submenu->GetParentPopup(), nullptr);
    // Escape in a submenu cancels the whole chain.
    g.KeyTo(menu, kKeyRight);
    // Left had closed the submenu, so this one Right both opened it and moved the focus in.
    ASSERT_TRUE(YMenuGui::Active(submenu));
    g.KeyTo(submenu, kKeyEscape);
    EXPECT_FALSE(submenu->IsWindowVisible());
    EXPECT_FALSE(menu->IsWindowVisible());
    // The root reports once, with -1 as the value when nothing was chosen.
    EXPECT_EQ(log.lines, std::vector<std::string>{"closed -1"});
}

TEST_F(YMenuTest, FocusMovingToAnotherWindowCancelsOnce)
{
    YMenu* menu = Make(3);
    AddSubmenu(menu, 1, 2);
    YMenuLog log;
    log.Attach(menu);
    ShowAt(menu, 100, 100);
    g.Hover(menu, 1);
    // The main window is not part of the menu chain, so giving it the focus counts as leaving. A
    // move between a menu and its submenu does not, as the key test shows.
    g.gui.backend->InjectFocus(g.Native());
    g.Pump();
    EXPECT_FALSE(menu->IsWindowVisible());
    // Two popups were open, yet the root reports a single close.
    EXPECT_EQ(log.lines, std::vector<std::string>{"closed -1"});
    EXPECT_EQ(menu->GetChosenItem(), nullptr);
}

TEST_F(YMenuTest, ClickingAnItemClosesThenRaisesItsEvent)
{
    YMenu* menu = Make(3);
    YMenu* submenu = AddSubmenu(menu, 2, 2);
    YMenuLog log;
    log.Attach(menu);
    log.Watch(menu->GetItem(1));
    log.Watch(submenu->GetItem(1));
    ShowAt(menu, 100, 100);
    g.ClickRow(menu, 1);
    // The close comes first, so a handler of the chosen event runs with the menu already gone. The
    // value is set before both: the closed callback already reads 11.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"closed 11", "chosen 11"}));
    EXPECT_EQ(menu->GetChosenItem(), menu->GetItem(1));

    // A choice in a submenu ends the chain and lands on the root.
    log.lines.clear();
    ShowAt(menu, 100, 100);
    g.Hover(menu, 2);
    ASSERT_TRUE(submenu->IsWindowVisible());
    g.ClickRow(submenu, 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"closed 101", "chosen 101"}));
    EXPECT_FALSE(submenu->IsWindowVisible());
    // The root holds the item chosen in the submenu, so a caller need only ask the menu it opened.
    EXPECT_EQ(menu->GetChosenItem(), submenu->GetItem(1));
}

TEST_F(YMenuTest, ShowModalReturnsWhetherAValueWasChosen)
{
    struct Case {
        const char* name;
        int key;
        int32_t value;  // of the first row
        int result;
    };
    // The result depends on the value, not on the item: a row worth -1 returns 2 like a cancelled
    // menu, though its item is kept and its event is raised. Callers using -1 as a real value must
    // check GetChosenItem.
    const Case cases[] = {
        {"chosen", kKeyEnter, 7, 1},
        {"cancelled", kKeyEscape, 7, 2},
        {"chosen with value -1", kKeyEnter, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YMenu* menu = Make(0);
        menu->AddItem(YMenuRow(18, c.value));
        YMenuLog log;
        log.Watch(menu->GetItem(0));
        // ShowModal does not return until the menu ends, so the key has to be sent from inside it,
        // at the moment the window appears. Other windows being shown are ignored.
        g.gui.backend->SetOnWindowShown([&](YControl* shown) {
            if (shown == menu)
                g.gui.backend->InjectKey(g.NativeOf(menu), c.key, true);
        });
        g.gui.backend->SetPointer(100, 100);
        EXPECT_EQ(menu->ShowModal(g.window.get()), c.result);
        // The callback refers to menu and c of this round, so it must be removed before they go
        // out of scope.
        g.gui.backend->SetOnWindowShown(nullptr);
        g.Pump();
        EXPECT_EQ(menu->GetChosenItem() != nullptr, c.key == kKeyEnter);
        EXPECT_EQ(log.lines.size(), c.key == kKeyEnter ? 1u : 0u);
    }
}

TEST_F(YMenuTest, DeletingTheRowOfAnOpenSubmenuClosesTheChainFirst)
{
    YMenu* menu = Make(3);
    YMenu* submenu = AddSubmenu(menu, 1, 2);
    // A third level, so deleting the row in the root has to close two nested popups and not just
    // one.
    AddSubmenu(submenu, 1, 2);
    ShowAt(menu, 100, 100);
    g.Hover(menu, 1);
    g.Hover(submenu, 1);
    ASSERT_NE(submenu->GetOpenSubmenu(), nullptr);
    menu->DeleteItem(1);  // the submenu goes with its owning item
    EXPECT_EQ(menu->GetOpenSubmenu(), nullptr);
    // The root must still take the mouse and keys after the deletion, without reaching for the
    // submenu that is gone.
    g.Hover(menu, 0);
    g.KeyTo(menu, kKeyEscape);
    EXPECT_FALSE(menu->IsWindowVisible());
}

TEST_F(YMenuTest, MarkupInTextsIsInterpreted)
{
    YMenu* menu = Make(0);
    menu->AddItem(new YMenuItem(YString("ab"), -1, 1));
    menu->AddItem(new YMenuItem(YString("<i>a</i>b"), -1, 2));
    menu->AddSeparator();
    YDrawerHolder holder(menu);
    ASSERT_NE(holder.GetDrawer(), nullptr);
    int widths[2] = {};
    for (int i = 0; i < 2; ++i) {
        YContentDataRef content = menu->GetItem(i)->GetContent(menu, 0);
        // Were the tags drawn as plain text, the second row would be much wider than the first.
        // The limit of 500 is wide enough to keep both on one line.
        content->GetHeightForWidth(content, *holder.GetDrawer(), 500, &widths[i]);
    }
    EXPECT_EQ(widths[0], widths[1]);
    // A separator is an item like the others and counts in the indexes, but it is disabled and has
    // value 0, so it cannot be chosen.
    EXPECT_FALSE(menu->GetItem(2)->IsEnabled());
    EXPECT_EQ(menu->GetItem(2)->GetValue(), 0);
}

TEST_F(YMenuTest, ItemsAndSubmenusFromXml)
{
    YMenu* menu = Make(0);
    menu->LoadFromXml(*YTreeXml(R"(<menu>
        <item text="Open" icon="clipboardcopy" id="5"/>
        <item text="Odd" icon="nosuchicon"/>
        <item text="More"><item text="Inner" id="9"/><item text="Deeper"><item id="12"/></item></item>
        <other text="skipped"/>
    </menu>)"));
    // The element other is skipped, while the item with the unknown icon is still added, so four
    // children give three rows.
    ASSERT_EQ(menu->GetItemCount(), 3);
    EXPECT_EQ(menu->GetItem(0)->GetValue(), 5);
    // An item without an id gets value 0.
    EXPECT_EQ(menu->GetItem(1)->GetValue(), 0);
    EXPECT_EQ(menu->GetItem(0)->GetSubmenu(), nullptr);
    auto* more = dynamic_cast<YMenu*>(menu->GetItem(2)->GetSubmenu());
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(menu->GetItem(2)->OwnsSubmenu());
    ASSERT_EQ(more->GetItemCount(), 2);
    EXPECT_EQ(more->GetItem(0)->GetValue(), 9);
    // Nested items become submenus at any depth by the same route; the innermost item here has an
    // id but no text and is still added.
    auto* deeper = dynamic_cast<YMenu*>(more->GetItem(1)->GetSubmenu());
    ASSERT_NE(deeper, nullptr);
    EXPECT_EQ(deeper->GetItem(0)->GetValue(), 12);
    // The text and icon cells reach the row.
    EXPECT_EQ(YMenuItem::IconCell(int(YStdIcon::Left)),
              YString("<img icon=left align=center valign=center>"));
    // A row without an icon passes -1 and gets an empty cell, not an image tag with no picture.
    EXPECT_TRUE(YMenuItem::IconCell(-1).IsEmpty());
}

} // namespace

namespace {

TEST_F(YMenuTest, AWindowMenuIsAPopUpOfArbitraryControlsThatClosesWhenLeft)
{
    // The popup has no parent and lives on the stack, so it is destroyed at the end of the test;
    // the window it belongs to is only named when it is shown.
    YWindowMenu popup("Context");
    EXPECT_EQ(popup.GetParent(), nullptr);
    EXPECT_EQ(popup.GetName(), YString("Context"));
    EXPECT_EQ(popup.GetControlType(), YControlType::Menu);
    EXPECT_EQ(popup.GetCaptionType(), YCaptionType::None);
    EXPECT_EQ(popup.GetCaptionButtonsShown(), YControl::kCaptionClose);
    EXPECT_FALSE(popup.GetFlag(YControlFlag::MoveToScreenCenter));
    EXPECT_FALSE(popup.GetFlag(YControlFlag::AutoSaveState));
    EXPECT_TRUE(popup.GetFlag(YControlFlag::MouseWhileInactive));
    EXPECT_TRUE(popup.GetFlag(YControlFlag::CloseWhenDeactivated));

    // Any control goes in; shown beside its owner, it ends with 2 once the focus moves away.
    auto* inside = new YControl(&popup, "inside");
    inside->SetMinimalClientSizeField({60, 20});
    (new YLayoutTop(&popup))->AddControl(inside);
    // The popup takes its size from the layout, so this has to follow adding the control and come
    // before showing.
    popup.ComputeMinimalSize();
    popup.ShowModeless(g.window.get());
    g.Pump();
    ASSERT_TRUE(popup.IsWindowVisible());
    // The popup must hold the focus first: it closes on being deactivated, which can only happen
    // to a window that was active.
    g.gui.backend->InjectFocus(g.gui.Native(&popup));
    g.Pump();
    g.gui.backend->InjectFocus(g.Native());
    g.Pump();
    EXPECT_FALSE(popup.IsWindowVisible());
    EXPECT_EQ(popup.GetModalResult(), 2);
}

} // namespace
