// List input through the headless backend: clicks with Shift and Ctrl, keys, Enter and Space in
// every mode, check boxes, selection that follows the mouse, dragging and the wheel. Event
// counts are read after the queue ran.
#include "tests/lists/YListBoxTestSupport.h"
#include "ui/YKeyCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds injected mouse, key and wheel input to a text list and compares its selection, anchor,
// checks, order, scroll position and event counts. Make builds a focused list from attributes and
// lettered rows and zeroes the counters once the setup events have run. Row and Box turn item
// rectangles into window points for the injection helpers of g, while Selected, Order and Check
// read the outcome back in a compact form. Steps inside a test build on each other, so an expected
// value holds only in the written order.
constexpr uint8_t kShift = Y_MODIFIER_SHIFT, kCtrl = Y_MODIFIER_CTRL;
const char* const kLetters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j",
                                "k", "l", "m", "n", "o", "p", "q", "r", "s", "t"};

class YListBoxInputTest : public testing::Test {
protected:
    // Rows of 12 in a client of 100 x rows * 12, with the given attributes.
    YListBox* Make(int items, int rows, std::initializer_list<const char*> attributes = {},
                   bool activate = true)
    {
        // The test style's default row height is 12, so exactly the given number of rows is
        // visible: Make(10, 5) shows rows 0 to 4.
        YListBox* list = g.Add<YListBox>(100, rows * 12);
        YXMLItem element;
        for (const char* name : attributes)
            element.SetAttribute(name, "1");
        // The attributes come before the items, so multiselect already applies when the first item
        // is added and gets selected.
        list->LoadFromXml(element);
        // Texts come from kLetters, which limits items to its 20 entries.
        for (int i = 0; i < items; ++i)
            list->AddItem(YTextRow(kLetters[i]));
        list->SetFocus();
        counts.Connect(*list, activate);
        // Runs the events the setup queued, so that the reset below really leaves the counters at
        // zero for the test.
        g.Pump();
        counts.Reset();
        return list;
    }
    // The window point in the middle of a row, or of its check box.
    YPoint Row(YListBox* list, int index)
    {
        const YRect r = list->GetItemRect(index);
        return YListGui::At(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    YPoint Box(YListBox* list, int index)
    {
        const YRect r = list->GetCheckBoxRect(index);
        return YListGui::At(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static std::string Selected(YListBox* list)
    {
        // Letters stand for positions, not texts: rows 1 and 3 selected give "bd" whatever those
        // rows contain. After a drag, use Order to see which item went where.
        std::string out;
        for (int i = 0; i < list->GetItemCount(); ++i)
            if (list->GetItem(i)->GetFlags() & YListItemFlags::kSelected)
                out += char('a' + i);
        return out;
    }
    static std::string Order(YListBox* list)
    {
        std::string out;
        for (int i = 0; i < list->GetItemCount(); ++i)
            out += char(list->GetItem(i)->GetText()[0]);
        return out;
    }
    static int Check(YListBox* list, int index)
    {
        // Leaves just the check state: 0 unchecked, 1 checked, 2 the third state.
        return list->GetItem(index)->GetFlags() & YListItemFlags::kCheckMask;
    }
    static void SetFlags(YListBox* list, int index, uint8_t flags)
    {
        // Replaces the whole flag byte. A bit left out is cleared, which is how tests take away
        // the check box, the enabled state or the selection.
        list->GetItem(index)->SetFlags(flags);
    }
    // Calls the list directly, for the consumed-or-not answer.
    static bool Direct(YListBox* list, int kind, int key)
    {
        // Skips the window and the backend, so neither focus nor held modifiers set there take
        // part.
        YSystemEvent event;
        event.kind = kind;
        event.key = key;
        return list->ProcessEvent(event);
    }

    YListGui g;
    YListEventCounts counts;
};

TEST_F(YListBoxInputTest, SingleSelectionClicksAndKeys)
{
    YListBox* list = Make(10, 5);
    g.Click(Row(list, 2));
    EXPECT_EQ(list->GetSelected(), 2);
    EXPECT_EQ(counts.selection, 1);
    g.Click(Row(list, 2));
    EXPECT_EQ(counts.selection, 1) << "the current row again changes nothing";

    // Each row starts from the state the previous one left. With 10 items and 5 visible rows the
    // last scroll position is 10 - 5 = 5. Page Down from item 0 goes to 5 and scrolls just far
    // enough to show it: 5 - 5 + 1 = 1.
    struct Case {
        int key, current, first, events;
    } cases[] = {
        {kKeyDown, 3, 0, 1},   {kKeyUp, 2, 0, 1},     {kKeyEnd, 9, 5, 1},  {kKeyPageDown, 9, 5, 0},
        {kKeyDown, 9, 5, 0},   {kKeyHome, 0, 0, 1},   {kKeyUp, 0, 0, 0},   {kKeyPageDown, 5, 1, 1},
        {kKeyPageUp, 0, 0, 1}, {kKeyPageUp, 0, 0, 0},
    };
    for (const Case& c : cases) {
        counts.Reset();
        // Sends a press and a release; one step per entry shows that the release does not move the
        // current item again.
        g.Key(c.key);
        EXPECT_EQ(list->GetSelected(), c.current) << c.key;
        EXPECT_EQ(list->GetFirstVisibleItem(), c.first) << c.key;
        EXPECT_EQ(counts.selection, c.events) << c.key;
    }
    // Single selection marks no item as selected.
    EXPECT_EQ(Selected(list), "");
}

TEST_F(YListBoxInputTest, MultipleSelectionKeepsTheAnchor)
{
    YListBox* list = Make(20, 10, {"multiselect"});
    EXPECT_EQ(Selected(list), "a") << "the current item is selected when none is";

    // The steps are cumulative. Shift at row 1 selects the range 1 to 5 from the anchor 5, which
    // stays; Ctrl with Shift at row 7 adds 5 to 7. The last step takes out row 4 and moves both
    // the current item and the anchor there.
    struct Step {
        int row;
        uint8_t modifiers;
        const char* selected;
        int current, anchor;
    } steps[] = {
        {3, 0, "d", 3, 3},
        {5, kCtrl, "df", 5, 5},
        {1, kShift, "bcdef", 1, 5},         // Shift clears the others first, from the anchor
        {7, kShift | kCtrl, "bcdefgh", 7, 5},  // with Ctrl nothing is cleared
        {7, 0, "bcdefgh", 7, 5},               // the current row keeps the others selected
        {4, kCtrl, "bcdfgh", 4, 4},            // Ctrl toggles
    };
    for (const Step& s : steps) {
        counts.Reset();
        g.Click(Row(list, s.row), s.modifiers);
        EXPECT_EQ(Selected(list), s.selected) << s.row;
        EXPECT_EQ(list->GetSelected(), s.current) << s.row;
        EXPECT_EQ(list->GetAnchor(), s.anchor) << s.row;
        EXPECT_EQ(counts.selection, 1) << "every click tells, changed or not";
    }

    // Keys act as clicks; a Shift range moves the current item without scrolling it into view.
    g.Click(Row(list, 9));
    g.Key(kKeyDown, kShift);
    EXPECT_EQ(list->GetSelected(), 10);
    EXPECT_EQ(list->GetAnchor(), 9);
    EXPECT_EQ(Selected(list), "jk");
    EXPECT_EQ(list->GetFirstVisibleItem(), 0);
    // Without Shift the new current item is scrolled into view: item 11 in 10 visible rows needs
    // 11 - 10 + 1 = 2 as the first row.
    g.Key(kKeyDown);
    EXPECT_EQ(list->GetSelected(), 11);
    EXPECT_EQ(Selected(list), "l");
    EXPECT_EQ(list->GetFirstVisibleItem(), 2);

    counts.Reset();
    g.Key('A', kCtrl);
    EXPECT_EQ(Selected(list), "abcdefghijklmnopqrst");
    EXPECT_EQ(counts.selection, 1);
    // The current item is 11, the letter l. The first press takes it out and the second puts it
    // back, so both keys start from the full selection.
    for (int key : {kKeyEnter, kKeySpace}) {
        counts.Reset();
        g.Key(key);
        EXPECT_EQ(Selected(list), "abcdefghijkmnopqrst") << key;
        g.Key(key);
        EXPECT_EQ(Selected(list), "abcdefghijklmnopqrst") << key;
        EXPECT_EQ(counts.selection, 2) << key;
        EXPECT_EQ(counts.activate, 0);
    }
}

TEST_F(YListBoxInputTest, EnterAndSpaceInEachMode)
{
    // With item checks both keys toggle. Without them Enter is consumed only when an activation
    // handler is connected, and Space is left to others.
    struct Case {
        const char* name;
        bool checks, activateHandler;
        int key;
        bool consumed;
        int checkAfter, checkEvents, activations;
    } cases[] = {
        {"Enter toggles the check", true, true, kKeyEnter, true, 1, 1, 0},
        {"Space toggles the check", true, true, kKeySpace, true, 1, 1, 0},
        {"Enter activates", false, true, kKeyEnter, true, 0, 0, 1},
        {"Enter nobody hears", false, false, kKeyEnter, false, 0, 0, 0},
        {"Space without checks", false, true, kKeySpace, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YListBox* list = c.checks ? Make(4, 4, {"itemchecks"}, c.activateHandler)
                                  : Make(4, 4, {}, c.activateHandler);
        // The release must give the same answer as the press, yet the counts below allow for a
        // single action per pair.
        EXPECT_EQ(Direct(list, YSystemEvent::KeyDown, c.key), c.consumed);
        EXPECT_EQ(Direct(list, YSystemEvent::KeyUp, c.key), c.consumed);
        g.Pump();
        EXPECT_EQ(Check(list, 0), c.checkAfter);
        EXPECT_EQ(counts.check, c.checkEvents);
        EXPECT_EQ(counts.activate, c.activations);
        // Through the window too: the same again undoes a toggle.
        counts.Reset();
        g.Key(c.key);
        EXPECT_EQ(Check(list, 0), 0);
        // Make puts its list at the same spot of the window every time, so the old one is removed
        // before the next case.
        delete list;
        counts.Reset();
    }

    // A current item without a check box activates even with item checks on.
    YListBox* list = Make(3, 3, {"itemchecks"});
    // Only the enabled bit remains, so the item has no check box and Enter falls through to
    // activation. Space has no such fallback and stays unconsumed.
    SetFlags(list, 0, YListItemFlags::kEnabled);
    g.Key(kKeyEnter);
    EXPECT_EQ(counts.activate, 1);
    EXPECT_EQ(counts.check, 0);
    EXPECT_FALSE(Direct(list, YSystemEvent::KeyDown, kKeySpace));
}

TEST_F(YListBoxInputTest, CheckBoxClicks)
{
    YListBox* list = Make(6, 6, {"itemchecks"});
    g.Click(Box(list, 1));
    EXPECT_EQ(Check(list, 1), 1);
    EXPECT_EQ(list->GetSelected(), 0) << "a check-box click leaves the selection";
    EXPECT_EQ(counts.check, 1);
    EXPECT_EQ(counts.lastItem, list->GetItem(1));
    EXPECT_EQ(counts.selection, 0);

    // Puts the item into the third state with its default flags, since a click alone leads only
    // between 0 and 1 here.
    SetFlags(list, 2, YListItemFlags::kNew | 2);
    g.Click(Box(list, 2));
    EXPECT_EQ(Check(list, 2), 0) << "the third state toggles to unchecked";
    SetFlags(list, 3, YListItemFlags::kHasCheckBox);
    g.Click(Box(list, 3));
    EXPECT_EQ(Check(list, 3), 0) << "a disabled item is not toggled";
    // The clicks on items 1 and 2 count; the one on the disabled item 3 raises no event.
    EXPECT_EQ(counts.check, 2);

    // Cursors over check boxes: link for enabled items, no for disabled ones.
    int cursor = -1;
    YCursor* custom = nullptr;
    const YRect box1 = list->GetCheckBoxRect(1), box3 = list->GetCheckBoxRect(3);
    list->GetCursor(box1.left + 1, box1.top + 1, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::Link));
    list->GetCursor(box3.left + 1, box3.top + 1, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::No));
    // Set back so that the No from the call above cannot remain and be taken for the answer of the
    // next one.
    cursor = -1;
    list->GetCursor(box1.right + 20, box1.top + 1, cursor, custom);
    EXPECT_NE(cursor, int(YStdCursor::Link));
    EXPECT_NE(cursor, int(YStdCursor::No));
}

TEST_F(YListBoxInputTest, CheckBoxOfASelectedItemSetsEverySelectedEnabledItem)
{
    YListBox* list = Make(6, 6, {"itemchecks", "multiselect"});
    g.Click(Row(list, 1));
    g.Click(Row(list, 2), kCtrl);
    g.Click(Row(list, 4), kCtrl);
    ASSERT_EQ(Selected(list), "bce");
    // The flags are replaced as a whole, so the selected bit has to be given again for the item to
    // stay in the selection.
    SetFlags(list, 2, YListItemFlags::kHasCheckBox | YListItemFlags::kSelected);  // disabled
    counts.Reset();
    // Item 1 goes from 0 to 1 and item 4 takes the same state. Item 2 is skipped as disabled and
    // item 0 as unselected, which makes two events.
    g.Click(Box(list, 1));
    EXPECT_EQ(Check(list, 1), 1);
    EXPECT_EQ(Check(list, 2), 0);
    EXPECT_EQ(Check(list, 4), 1);
    EXPECT_EQ(Check(list, 0), 0);
    EXPECT_EQ(counts.check, 2);
    EXPECT_EQ(Selected(list), "bce") << "the selection stays";
    g.Click(Box(list, 4));
    EXPECT_EQ(Check(list, 1) + Check(list, 4), 0);
}

TEST_F(YListBoxInputTest, SelectionFollowsTheMouse)
{
    // Both modes are on to show that following the mouse wins over dragging, even with the button
    // held.
    YListBox* list = Make(6, 6, {"selectonmove", "itemmovable"});
    g.Move(Row(list, 3));
    EXPECT_EQ(list->GetSelected(), 3);
    EXPECT_EQ(counts.selection, 1);
    g.Press(Row(list, 3));
    g.Move(Row(list, 5));
    EXPECT_EQ(list->GetSelected(), 5);
    EXPECT_EQ(Order(list), "abcdef") << "never dragged";
    g.Release(Row(list, 5));
    EXPECT_EQ(counts.moving + counts.moved, 0);
    const int first = list->GetFirstVisibleItem();
    // The current item is the last one and all six rows fit, so a notch down can neither move it
    // nor scroll.
    g.Wheel(Row(list, 5), -120);
    EXPECT_EQ(list->GetSelected(), 5);
    EXPECT_EQ(list->GetFirstVisibleItem(), first);
}

TEST_F(YListBoxInputTest, DraggingMovesItems)
{
    YListBox* list = Make(6, 6, {"itemmovable"});
    g.Press(Row(list, 1));
    // Item b leaves row 1 and lands at row 3, with c and d closing up; the current index goes
    // along with it.
    g.Move(Row(list, 3));
    EXPECT_EQ(Order(list), "acdbef");
    EXPECT_EQ(list->GetSelected(), 3);
    g.Move(Row(list, 4));
    EXPECT_EQ(Order(list), "acdebf");
    EXPECT_EQ(counts.moving, 2) << "one per step";
    EXPECT_EQ(counts.moved, 0) << "not before the release";
    g.Release(Row(list, 4));
    EXPECT_EQ(counts.moved, 1);
    g.Click(Row(list, 0));
    EXPECT_EQ(counts.moved, 1) << "a press without a move moves nothing";

    // Multiple selection: every selected item moves by the same step, in order.
    delete list;
    YListBox* multi = Make(6, 6, {"itemmovable", "multiselect"});
    g.Click(Row(multi, 1));
    g.Click(Row(multi, 3), kCtrl);
    ASSERT_EQ(Selected(multi), "bd");
    counts.Reset();
    // Pressing the current row keeps the other selected rows, so b and d are dragged together.
    g.Press(Row(multi, 3));
    g.Move(Row(multi, 4));
    EXPECT_EQ(Order(multi), "acbedf");
    g.Move(Row(multi, 5));
    EXPECT_EQ(Order(multi), "acebfd");
    // The mouse goes from row 5 to row 0, a step of -5. Item b at 3 would land at -2 and is held
    // at 0; d follows at 1 and the rest close up behind.
    g.Move(Row(multi, 0));
    EXPECT_EQ(Order(multi), "bdacef") << "held at the start, kept in order";
    g.Release(Row(multi, 0));
    EXPECT_EQ(counts.moving, 3);
    EXPECT_EQ(counts.moved, 1);
}

TEST_F(YListBoxInputTest, WheelScrollsThroughTheBarOrSteps)
{
    YListBox* list = Make(20, 5);
    // Two notches of 120 scroll two rows and raise one scroll event.
    g.Wheel(Row(list, 2), -240);
    EXPECT_EQ(list->GetFirstVisibleItem(), 2);
    EXPECT_EQ(list->GetSelected(), 0);
    EXPECT_EQ(counts.scroll, 1);
    g.Wheel(Row(list, 2), 1200);
    EXPECT_EQ(list->GetFirstVisibleItem(), 0);

    // Without a displayed bar the wheel moves the current item.
    list->GetScrollBar()->SetVisible(false);
    counts.Reset();
    g.Wheel(Row(list, 2), -240);
    EXPECT_EQ(list->GetSelected(), 2);
    EXPECT_EQ(counts.selection, 1);
    // Three notches up from item 2 would reach -1. The whole step is dropped instead of stopping
    // at item 0.
    g.Wheel(Row(list, 2), 360);
    EXPECT_EQ(list->GetSelected(), 2) << "beyond the first item nothing changes";
    EXPECT_EQ(counts.selection, 1);

    // In several fixed columns a step is a row.
    list->SetColumnCount(2);
    // One notch now spans the two items of a row, taking the current item from 2 to 4.
    g.Wheel(Row(list, 2), -120);
    EXPECT_EQ(list->GetSelected(), 4);
}

} // namespace
