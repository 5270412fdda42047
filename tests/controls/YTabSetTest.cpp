// The tab set: scrolling geometry, the shared-width form, pages following the selection, the tab
// menu, page shortcuts while the tab set has the focus, saved state and degenerate areas.
#include "controls/YButton.h"
#include "controls/YTabSet.h"
#include "core/YKeyboardShortcut.h"
#include "io/xml/YXMLItem.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/support/YTestNotices.h"
#include "tests/controls/YPopupServicesFake.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

namespace {

// The built-in style with narrower tab frames that overlap.
class NarrowTabsStyle : public YControlsTestStyle {
public:
    // Overrides just the three tab metrics and leaves the rest to the base style, which gives the
    // shared-width test fixed numbers to compute with.
    int GetMetric(int metric) override
    {
        switch (YStdMetric(metric)) {
        case YStdMetric::TabSetLeftSize:
        case YStdMetric::TabSetRightSize: return 4;
        case YStdMetric::TabSetOverlapSize: return 2;
        default: return YControlsTestStyle::GetMetric(metric);
        }
    }
};

// Builds tab sets with Make on a window that SetUp has already shown, and counts their
// notifications in notices. Lay resets the count, so a test sees only what it causes itself.
class YTabSetTest : public testing::Test {
protected:
    void SetUp() override { g.Show(window.get()); }

    // Adds tabs "Tab 0", "Tab 1" and so on without pages; tests that need pages pass 0 tabs and
    // add their own items. With fitAll the tabs share the width instead of scrolling.
    YTabSet* Make(int tabs, int width, bool fitAll = false, int tabWidth = 80)
    {
        auto* tabSet = new YTabSet(window.get(), "tabs", fitAll);
        for (int i = 0; i < tabs; ++i)
            tabSet->AddItem(YContentDataRef(YString("Tab ") + YString::FromInt(i), uint8_t(24)),
                            nullptr, tabWidth);
        Lay(tabSet, width);
        return tabSet;
    }
    void Lay(YTabSet* tabSet, int width)
    {
        tabSet->SetPosition({10, 10});
        tabSet->SetSize(width, 30);
        tabSet->UpdateLayout();
        tabSet->GetNotifyEvent().Connect(&notices, &YTestNotices::On);
        // Pumping first delivers what is still pending from construction and layout; resetting the
        // count before that would let those notices into the test.
        g.Pump();
        notices.count = 0;
    }
    // Sends press and release as a pair, so one call stands for one keystroke.
    void Key(int key)
    {
        g.Key(window.get(), key, true);
        g.Key(window.get(), key, false);
    }

    YControlsGui g;
    // Outlives the window: the controls close their menus and prompts when they are destroyed.
    YPopupServicesFake popups;
    std::unique_ptr<YWindow> window = g.MakeWindow(400, 300);
    YTestNotices notices;
};

TEST_F(YTabSetTest, OneTabStaysAtOffsetZeroWithItsButtonsHiddenOrDisabled)
{
    YTabSet* scrolling = Make(1, 200);
    EXPECT_EQ(scrolling->GetScrollOffset(), 0);
    EXPECT_TRUE(scrolling->GetLeftButton()->GetFlag(YControlFlag::Visible));
    EXPECT_TRUE(scrolling->GetRightButton()->GetFlag(YControlFlag::Visible));
    // A single 80-pixel tab fits in 200 pixels. The scrolling form keeps its buttons in place and
    // disables them, while the shared-width form hides them.
    EXPECT_FALSE(scrolling->GetLeftButton()->IsEnabled());
    EXPECT_FALSE(scrolling->GetRightButton()->IsEnabled());

    YTabSet* fitting = Make(1, 200, true);
    EXPECT_EQ(fitting->GetScrollOffset(), 0);
    EXPECT_FALSE(fitting->GetLeftButton()->GetFlag(YControlFlag::Visible));
    EXPECT_FALSE(fitting->GetRightButton()->GetFlag(YControlFlag::Visible));
}

TEST_F(YTabSetTest, SelectingTheLastTabScrollsItsRightEdgeToTheAreasEdgeAndBack)
{
    // Four tabs asked for at 80 pixels need about 320 in an area of 200, so not all can be seen
    // and the row has to scroll.
    YTabSet* tabSet = Make(4, 200);
    const YRect area = tabSet->GetContentRect();
    EXPECT_FALSE(tabSet->GetLeftButton()->IsEnabled());
    EXPECT_TRUE(tabSet->GetRightButton()->IsEnabled());

    tabSet->SetSelected(3, true);
    EXPECT_GT(tabSet->GetScrollOffset(), 0);
    // The tab is scrolled just far enough: its right edge meets the area's edge, with no gap
    // behind the last tab.
    EXPECT_EQ(tabSet->GetTabRect(3).right, area.right);
    EXPECT_TRUE(tabSet->GetLeftButton()->IsEnabled());
    EXPECT_FALSE(tabSet->GetRightButton()->IsEnabled());

    tabSet->SetSelected(0, true);
    EXPECT_EQ(tabSet->GetScrollOffset(), 0);
    EXPECT_EQ(tabSet->GetTabRect(0).left, area.left);
    g.Pump();
    // One notice for each of the two selections, while the scrolling they caused adds none.
    EXPECT_EQ(notices.count, 2);

    // The arrow buttons walk the row one tab at a time and stop at its ends.
    for (int i = 0; i < 6; ++i)
        tabSet->ScrollRight();
    EXPECT_EQ(tabSet->GetTabRect(3).right, area.right);
    for (int i = 0; i < 6; ++i)
        tabSet->ScrollLeft();
    EXPECT_EQ(tabSet->GetScrollOffset(), 0);
    EXPECT_EQ(tabSet->GetSelected(), 0) << "scrolling does not select";
}

TEST_F(YTabSetTest, FitAllButtonsSharesTheWidthUpToTheRightEdge)
{
    NarrowTabsStyle style;
    style.ready = true;
    style.Initialize(g.gui.windows.get());
    // The window holds a pointer to this local style, so it has to be taken off again before the
    // test returns, as the window outlives it.
    window->SetOwnStyle(&style);
    YTabSet* tabSet = Make(3, 300, true);
    const YRect area = tabSet->GetContentRect();
    // The expected edges below are worked out for an area of exactly 300 pixels.
    ASSERT_EQ(area.right - area.left + 1, 300);
    const int l = area.left;
    // Each tab is 102 pixels wide, and the next one starts 2 before the inclusive right edge of
    // the last: 101 - 2 = 99 and 200 - 2 = 198. The third then ends at l + 299, the last pixel of
    // the area.
    const YRect expected[] = {{l, area.top, l + 101, area.bottom},
                              {l + 99, area.top, l + 200, area.bottom},
                              {l + 198, area.top, l + 299, area.bottom}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const YRect tab = tabSet->GetTabRect(i);
        EXPECT_EQ(tab.left, expected[i].left);
        EXPECT_EQ(tab.right, expected[i].right);
    }
    EXPECT_EQ(tabSet->GetTabRect(2).right, area.right);
    int bits = -1;
    tabSet->GetLayoutFlags(bits);
    // No layout flag is set for the shared-width form. The variable starts at -1, so the 0 must
    // have been written by the call.
    EXPECT_EQ(bits, 0);

    // Narrower than the tabs' frames: every tab is empty and nothing is hit or drawn inside out.
    Lay(tabSet, 10);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(tabSet->GetTabRect(i).IsEmpty());
    EXPECT_EQ(tabSet->GetTabAt(5, 5), -1);
    tabSet->Invalidate();
    g.Pump();
    window->SetOwnStyle(nullptr);
}

TEST_F(YTabSetTest, SelectionShowsItsPageAloneWithOneRepaint)
{
    YTabSet* tabSet = Make(0, 300);
    YControl* pages[3];
    for (int i = 0; i < 3; ++i) {
        // The pages are children of the window and not of the tab set; AddItem only links them to
        // a tab, which then decides whether they are visible.
        pages[i] = new YControl(window.get(), YString("page") + YString::FromInt(i));
        tabSet->AddItem(YContentDataRef(YString::FromInt(i), uint8_t(24)), pages[i], 40);
    }
    g.Pump();
    // The first tab added becomes the selected one without a call to SetSelected, so its page
    // shows at once.
    EXPECT_TRUE(pages[0]->GetFlag(YControlFlag::Visible));
    EXPECT_FALSE(pages[1]->GetFlag(YControlFlag::Visible));
    EXPECT_FALSE(pages[2]->GetFlag(YControlFlag::Visible));

    const YBackendWindow native = g.gui.Native(window.get());
    const uint64_t before = g.gui.backend->GetPresentCount(native);
    tabSet->SetSelected(2, true);
    g.Pump();
    // Hiding one page, showing another and redrawing the tabs must be gathered into a single
    // presented frame.
    EXPECT_EQ(g.gui.backend->GetPresentCount(native), before + 1);
    EXPECT_FALSE(pages[0]->GetFlag(YControlFlag::Visible));
    EXPECT_FALSE(pages[1]->GetFlag(YControlFlag::Visible));
    EXPECT_TRUE(pages[2]->GetFlag(YControlFlag::Visible));
    EXPECT_EQ(notices.count, 1);

    // A press on a tab selects it; the arrows walk and stop at the ends.
    const YRect tab = tabSet->GetTabRect(1);
    const YPoint origin = tabSet->GetOrigin();
    g.Click(window.get(), {origin.x + (tab.left + tab.right) / 2, origin.y + 5});
    EXPECT_EQ(tabSet->GetSelected(), 1);
    EXPECT_TRUE(pages[1]->GetFlag(YControlFlag::Visible));
    // Key 39 moves the selection one tab on. The first stroke goes from tab 1 to tab 2; the second
    // finds no further tab and must not notify, so the count is 3 with the earlier selection and
    // the click.
    Key(39);
    Key(39);
    EXPECT_EQ(tabSet->GetSelected(), 2);
    EXPECT_EQ(notices.count, 3);
}

TEST_F(YTabSetTest, RightClickListsEveryTabAndAChoiceNotifiesOnce)
{
    YTabSet* tabSet = Make(5, 200);
    const YPoint origin = tabSet->GetOrigin();
    const YBackendWindow native = g.gui.Native(window.get());
    g.gui.backend->InjectButton(native, YRawInput::Right, true, origin.x + 30, origin.y + 5);
    g.gui.backend->InjectButton(native, YRawInput::Right, false, origin.x + 30, origin.y + 5);
    g.Pump();
    // The fake records each menu that is opened, which lets the test read the rows and answer for
    // the user.
    ASSERT_EQ(popups.menus.size(), 1u);
    const YPopupServicesFake::Menu* menu = popups.menus[0];
    EXPECT_EQ(menu->name, YString("MixerModeMenu"));
    ASSERT_EQ(menu->rows.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(menu->rows[size_t(i)].text, YString("Tab ") + YString::FromInt(i));
        // The value of a row is the index of its tab, and it comes back as the choice when the
        // menu ends.
        EXPECT_EQ(menu->rows[size_t(i)].value, i);
    }
    // Ending with -1 means that nothing was chosen, so neither the selection nor the count
    // changes.
    popups.EndMenu(-1);
    g.Pump();
    EXPECT_EQ(notices.count, 0);

    tabSet->ShowTabMenu();
    ASSERT_EQ(popups.menus.size(), 2u);
    // A closed menu leaves an empty slot in the list, so the size counts all menus opened so far
    // and the index of the new one is 1.
    EXPECT_EQ(popups.menus[0], nullptr) << "the old menu was closed";
    popups.EndMenu(4);
    g.Pump();
    EXPECT_EQ(tabSet->GetSelected(), 4);
    EXPECT_EQ(notices.count, 1);
    EXPECT_EQ(tabSet->GetTabRect(4).right, tabSet->GetContentRect().right) << "scrolled into view";

    // The shared-width form has no menu.
    delete tabSet;
    YTabSet* fitting = Make(3, 200, true);
    const YPoint at = fitting->GetOrigin();
    g.gui.backend->InjectButton(native, YRawInput::Right, true, at.x + 30, at.y + 5);
    g.gui.backend->InjectButton(native, YRawInput::Right, false, at.x + 30, at.y + 5);
    g.Pump();
    // Still the two menus from before: the right click opened no third one.
    EXPECT_EQ(popups.menus.size(), 2u);
}

TEST_F(YTabSetTest, SelectedPagesShortcutsWorkWhileTheTabSetHasTheFocus)
{
    YTabSet* tabSet = Make(0, 300);
    YControl* page = new YControl(window.get(), "page");
    tabSet->AddItem(YContentDataRef("Only", uint8_t(24)), page, 40);
    // Counts calls of a shortcut handler. The handler is static and gets its object as a
    // YEventTarget, hence the cast back to Receiver.
    struct Receiver : YEventTarget {
        static void On(YEventTarget* target, const YOnKeyboardShortcutParams*)
        {
            static_cast<Receiver*>(target)->count++;
        }
        int count = 0;
    } receiver;
    // Starts from the default values, so only the key, the receiver and the way to call it are
    // filled in; no modifier is asked for.
    YOnKeyboardShortcut::Handler record{};
    record.key = 'P';
    record.target = &receiver;
    record.handler = &Receiver::On;
    record.thunk = &YEventHandlerThunk<YOnKeyboardShortcutParams>;
    // The shortcut is connected to the page, not to the tab set, so it can fire below only because
    // the tab set passes the key on to its selected page.
    page->GetKeyboardShortcuts().Connect(record);

    tabSet->SetFocus();
    Key('P');
    EXPECT_EQ(receiver.count, 1);

    auto* other = new YButton(window.get(), "other", YContentDataRef("x", uint8_t(24)));
    other->SetPosition({10, 100});
    other->SetSize(60, 24);
    // Moving the focus to an unrelated button takes the tab set out of the path of the key,
    // although the page is still selected and visible.
    other->SetFocus();
    ASSERT_TRUE(other->IsFocused());
    ASSERT_FALSE(tabSet->IsFocused());
    Key('P');
    EXPECT_EQ(receiver.count, 1) << "only through the tab set";
}

TEST_F(YTabSetTest, SavedSelectionBeyondTheTabsRestoresTheLast)
{
    YTabSet* tabSet = Make(3, 300);
    YXMLItem state;
    EXPECT_TRUE(tabSet->SaveState(state));
    EXPECT_EQ(state.GetAttribute("selected", ""), YString("0"));
    // Index 12 stands for a state saved with more tabs than there are now; with three tabs it is
    // brought down to the last index, 2.
    state.SetIntAttribute("selected", 12);
    tabSet->LoadState(state);
    EXPECT_EQ(tabSet->GetSelected(), 2);
    g.Pump();
    // Restoring a state is not a choice by the user, so it changes the selection without a notice.
    EXPECT_EQ(notices.count, 0);

    // An empty tab set: no tab anywhere, and painting it draws nothing.
    YTabSet* empty = Make(0, 300);
    EXPECT_TRUE(empty->GetTabRect(0).IsEmpty());
    EXPECT_EQ(empty->GetTabAt(10, 10), -1);
    empty->LoadState(state);
    // There is no last tab to fall back on, and the selection stays at 0 instead of becoming -1.
    EXPECT_EQ(empty->GetSelected(), 0);
    // The height starts at 20 so that the expected 0 shows that the call writes both values.
    int width = 0, height = 20;
    empty->GetMinimalClientSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

// Builds tab sets from description elements: "item" entries under "items" become tabs, and the
// attributes "fitallbuttons" and "size" are optional.
TEST(YTabSetXml, ElementMakesTabsFromItsItems)
{
    YControlsGui g;
    auto window = g.MakeWindow();
    YXMLItem root;
    root.name = "window";
    YXMLItem* element = root.AddSubItem("tabset");
    element->SetAttribute("id", "tabs");
    element->SetAttribute("fitallbuttons", "1");
    YXMLItem* items = element->AddSubItem("items");
    items->AddSubItem("item")->SetAttribute("text", "General");
    YXMLItem* sized = items->AddSubItem("item");
    sized->SetAttribute("text", "Sound");
    sized->SetAttribute("size", "90");
    YControl::YXmlLoader::Get().CreateChildren(window.get(), root, false);
    auto* tabSet = dynamic_cast<YTabSet*>(YHeadlessFixture::Find(window.get(), "tabs"));
    ASSERT_NE(tabSet, nullptr);
    EXPECT_EQ(tabSet->GetCount(), 2);
    EXPECT_TRUE(tabSet->GetFitAllButtons());
    EXPECT_EQ(tabSet->GetControlType(), YControlType::TabSet);

    // Without "items" the tab set has no tabs, and the element gets an empty list to fill.
    YXMLItem* bare = root.AddSubItem("tabset");
    bare->SetAttribute("id", "bare");
    // Creates this one element through its creator. Calling CreateChildren on root again would
    // also build the first tab set a second time.
    YControl::YXmlLoader::Get().FindCreator(*bare)->Create(window.get(), *bare, false);
    auto* empty = dynamic_cast<YTabSet*>(YHeadlessFixture::Find(window.get(), "bare"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCount(), 0);
    // The creator changes the description it reads: a missing "items" element is added, empty, to
    // the element itself.
    ASSERT_NE(bare->FindSubItem("items"), nullptr);
    EXPECT_EQ(bare->FindSubItem("items")->GetChildCount(), 0);
}

} // namespace
